#pragma once

#include "any.h"

#include <QDebug>
#include <QString>

#include <memory>
#include <vector>

namespace vx::io {
class Sink;
}

namespace coline2 {

class Node;

// The state of parsing one command line: the grammar tree the line is parsed
// into, the call stack of the nodes whose parsing is under way (the root at
// the bottom, the node receiving the next tokens on top), a value stack on
// which grammar parts leave values for later parts of the same line, and the
// echo state of the line's command.
//
// Copies made by the copy constructor or assignment share the tree, so they
// parse into the same grammar; copy() is the deep copy. A context without a
// tree (that of a parse result) only carries values, text and flags.
class Context
{
public:
    // With a tree, its root becomes the bottom of the call stack.
    Context(std::shared_ptr<Node> tree, vx::io::Sink* sink, QString text, bool parseOnly,
            bool splitAfterReference);
    Context(const Context& other);
    Context& operator=(const Context& other);
    virtual ~Context();

    // A context over a clone of the tree whose call stack holds the clones of
    // this call stack's nodes, found by their qualified descriptions; empty
    // value stack and a fresh echo state. Raises ElementNotInContextException
    // when a node has no counterpart in the clone.
    Context copy() const;

    // Call stack. Raises ElementNotInContextException for a node outside the tree.
    void callStackPush(Node* node);
    // These raise StackEmptyException on an empty stack or a bad index.
    Node* callStackTop() const;
    Node* callStackPop();
    Node* callStackAt(qsizetype index) const; // 0 is the bottom
    bool callStackIsEmpty() const { return callStack_.empty(); }
    qsizetype callStackSize() const { return static_cast<qsizetype>(callStack_.size()); }
    // Every node on the stack reports itself finished; true for an empty stack.
    bool isCallStackFinished() const;
    // Null without a tree.
    Node* root() const { return tree_.get(); }

    // Value stack. top and pop raise StackEmptyException on an empty stack.
    void push(common::any value);
    common::any top() const;
    common::any pop();
    bool isEmpty() const { return valueStack_.empty(); }

    // Prints the command string of the tree once (Message), unless the echo
    // is disabled, already done, the line only parses, no sink is present or
    // the engine's echo is off. Lines of "send-console-string" never echo.
    void echo();
    void disableEcho() { echoEnabled_ = false; }
    bool isEchoed() const { return echoed_; }
    bool isEchoEnabled() const { return echoEnabled_; }

    const QString& text() const { return text_; }
    // The output sink of the line being run; may be null.
    vx::io::Sink* outputSink() const { return sink_; }
    bool isParseOnly() const { return parseOnly_; }
    void setParseOnly(bool parseOnly) { parseOnly_ = parseOnly; }
    bool isSplitAfterReference() const { return splitAfterReference_; }
    void setSplitAfterReference(bool split) { splitAfterReference_ = split; }

private:
    std::vector<common::any> valueStack_;
    std::vector<Node*> callStack_;
    std::shared_ptr<Node> tree_;
    QString text_;
    bool echoed_ = false;
    bool parseOnly_ = false;
    bool splitAfterReference_ = false;
    bool echoEnabled_ = true;
    vx::io::Sink* sink_ = nullptr;
};

// "context <text>:" and one line per call-stack node, bottom first.
QDebug operator<<(QDebug debug, const Context& context);

} // namespace coline2
