// Information topics that tabulate calculation variables: their current
// values and their values along the lines of a result buffer.
#include "gibbs/CVXGibbs.h"

#include "expr/CVXParseVariable.h"
#include "states/info_topics.h"

#include <QByteArray>

#include <vector>

namespace vx::states {
namespace {

constexpr int kNameLength = 45;
constexpr const char* kValueFormat = "%+12.12e";
constexpr const char* kBufferFormat = "%+5.5e";

// The format of a "$%" tail when the tail is one number conversion; the
// default otherwise (a tail is user text and must not read other arguments).
QByteArray tailFormat(const QByteArray& descriptor, const char* fallback)
{
    const int tail = descriptor.indexOf("$%");
    if (tail < 0) return fallback;
    const QByteArray format = descriptor.mid(tail + 1);
    return CVXParseVariable::IsValueFormat(format.constData()) ? format : QByteArray(fallback);
}

} // namespace

bool ListVariableValues(CVXGibbs& gibbs, void* receiver, const char* const* descriptors, int count)
{
    CVXString& text = ListingText();
    text.Empty();
    if (count <= 0 || !descriptors) {
        OutputListingLine(receiver, "no variables selected ...");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray descriptor(descriptors[i] ? descriptors[i] : "");
        // The tail only formats: the value is that of the descriptor before it.
        const int tail = descriptor.indexOf("$%");
        double value = 0.0;
        if (!gibbs.GetCalcVariable(descriptor.left(tail < 0 ? descriptor.size() : tail).constData(), value, false,
                                   false))
            break;
        QByteArray name = descriptor.left(kNameLength);
        const QByteArray format = tailFormat(name, kValueFormat);
        if (const int cut = name.indexOf("$%"); cut >= 0) name.truncate(cut);
        text.AppendFormat("%s\t", name.constData());
        text.AppendFormat(format.constData(), value);
        text += "\n";
    }
    text += "\n";
    OutputListing(receiver);
    return true;
}

bool ListBufferVariables(CVXGibbs& gibbs, void* receiver, const char* const* descriptors, int count, int buffer)
{
    CVXString& text = ListingText();
    text.Empty();
    if (count <= 0 || !descriptors) {
        OutputListingLine(receiver, "no variables selected ...");
        return false;
    }
    if (buffer < 0 || buffer >= gibbs.Buffers.size()) {
        OutputListingLine(receiver, "Buffer not available");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray descriptor(descriptors[i] ? descriptors[i] : "");
        const int percent = descriptor.indexOf('%');
        text += descriptor.left(percent < 0 ? descriptor.size() : percent).constData();
        text += "\t";
    }
    text += "\n";
    const int lines = gibbs.Buffers[buffer].GetNumLines();
    if (lines == 0) {
        OutputListingLine(receiver, "Selected buffer is empty ...");
        return false;
    }
    std::vector<std::vector<double>> values(static_cast<size_t>(count), std::vector<double>(static_cast<size_t>(lines)));
    std::vector<double*> columns;
    for (auto& column : values) columns.push_back(column.data());
    if (!gibbs.GetBufferVariables(descriptors, columns.data(), count, buffer)) {
        OutputListingLine(receiver, "Error in variable list ...");
        return true;
    }
    std::vector<QByteArray> formats;
    for (int i = 0; i < count; ++i) {
        CVXParseVariable parsed(&gibbs);
        const bool own = CVXParseVariable::Parse(&gibbs, descriptors[i], parsed, true) && parsed.OwnFormat;
        formats.push_back(own ? QByteArray(parsed.Format.GetString()) : QByteArray(kBufferFormat));
    }
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < count; ++i) {
            const auto column = static_cast<size_t>(i);
            text.AppendFormat(formats[column].constData(), values[column][static_cast<size_t>(line)]);
            text += "\t";
        }
        text += "\n";
    }
    OutputListing(receiver);
    return true;
}

} // namespace vx::states
