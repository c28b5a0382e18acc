#pragma once

// Raised while a Gibbs system or a phase is read from a stream: set-up steps
// then leave the stored result rows alone instead of opening a first row.
inline bool& LinkingFromStream()
{
    static bool raised = false;
    return raised;
}

// Raises the flag for a scope and restores the previous value on leaving it,
// also when a set-up step throws.
class LinkingFromStreamScope
{
public:
    LinkingFromStreamScope() : previous_(LinkingFromStream()) { LinkingFromStream() = true; }
    ~LinkingFromStreamScope() { LinkingFromStream() = previous_; }
    LinkingFromStreamScope(const LinkingFromStreamScope&) = delete;
    LinkingFromStreamScope& operator=(const LinkingFromStreamScope&) = delete;

private:
    bool previous_;
};
