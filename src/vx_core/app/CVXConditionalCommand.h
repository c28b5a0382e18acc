#pragma once

#include <QList>
#include <QMetaType>

#include <cstddef>
#include <type_traits>

struct ChunkedDataStream;

// One conditional command: while enabled, calculations evaluate the condition
// and, when it is non-zero, run the command line ("stop" ends the calculation
// instead).
//
// The layout is the one hosts see through the exported interface: three
// one-byte flags, then the condition and the command as zero-terminated UTF-8
// texts (null stands for the empty text). Every record owns its texts and
// copies them when it is copied, so a copy of a list stays valid after the
// list it came from is replaced.
struct CVXConditionalCommand
{
    // An owned, zero-terminated text held as one pointer; null for the empty
    // text. Copies duplicate the text.
    class Text
    {
    public:
        Text() = default;
        Text(const char* text) { Assign(text); } // NOLINT: texts are assigned from literals
        Text(const Text& other) { Assign(other.text_); }
        Text(Text&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
        Text& operator=(const Text& other);
        Text& operator=(Text&& other) noexcept;
        Text& operator=(const char* text);
        ~Text() { delete[] text_; }

        // The text; null when empty.
        const char* get() const { return text_; }

    private:
        void Assign(const char* text);

        char* text_ = nullptr;
    };

    // Chunk ids of the two parts of the conditional commands in state and
    // workspace files: the records, and the enabled flags.
    static constexpr qint64 kListChunkId = 6040148;
    static constexpr qint64 kEnabledFlagsChunkId = 6050029;

    bool enabled = true;
    bool once = true;    // switches itself off after firing once
    bool verbose = true; // the calculation reports the condition when it fires
    Text condition;
    Text command;

    // The texts for C callers; null stands for the empty text.
    const char* conditionText() const { return condition.get(); }
    const char* commandText() const { return command.get(); }

    // The records: a quint32 count, then per record once and verbose as bools
    // and the condition and the command as QStrings. The enabled flags travel
    // apart (below), so older files that lack them read back as enabled.
    // Answers whether the stream is still good.
    static bool WriteList(ChunkedDataStream& stream, const QList<CVXConditionalCommand>& commands);
    // Replaces the list by the records read, each enabled; an empty text
    // reads back as null. A count beyond the bytes left or a stream error
    // answers false and leaves the list as it was.
    static bool ReadList(ChunkedDataStream& stream, QList<CVXConditionalCommand>& commands);

    // The enabled flags: a quint32 count, then one qint8 per record, 1 for
    // enabled and 0 for disabled.
    static bool WriteEnabledFlags(ChunkedDataStream& stream, const QList<CVXConditionalCommand>& commands);
    // Sets the flags of the records that have one; records without a flag keep
    // theirs, flags without a record are read and dropped. False (nothing
    // changed) for a corrupt count or a stream error.
    static bool ReadEnabledFlags(ChunkedDataStream& stream, QList<CVXConditionalCommand>& commands);
};

static_assert(sizeof(CVXConditionalCommand::Text) == sizeof(char*));
static_assert(std::is_standard_layout_v<CVXConditionalCommand>);
static_assert(offsetof(CVXConditionalCommand, once) == 1 && offsetof(CVXConditionalCommand, verbose) == 2 &&
              offsetof(CVXConditionalCommand, condition) == sizeof(char*) &&
              offsetof(CVXConditionalCommand, command) == 2 * sizeof(char*));

Q_DECLARE_METATYPE(CVXConditionalCommand)
