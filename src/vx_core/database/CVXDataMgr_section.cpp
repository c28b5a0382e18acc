// The database manager's part of the core section of state and workspace
// files. The files themselves are stored, byte for byte as they were read, so
// that a workspace restores the same data without the files and a protected
// database never appears deciphered in a workspace.

#include "database/CVXDataMgr.h"

#include "expr/record_stream.h"
#include "app/app_services.h"
#include "gibbs/CVXGibbs.h"

#include "ChunkedDataStream.h"
#include "kernel_helpers.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <vector>

namespace {

namespace record = core::expr::record;

// Layout version of the section, for readers of later layouts.
constexpr qint32 kSectionLayout = 1;

// A selection as stored: the name and the two flags.
struct StoredSelection
{
    CVXString name;
    qint32 selected = 0;
    qint32 selectedAtRead = 0;
};

struct StoredFile
{
    bool present = false;
    QString name;
    qint32 flags = 0; // the kernel flags the kind had
    QByteArray bytes;
};

// The kernel flag bits that belong to a kind.
std::uint32_t kindFlags(int kind)
{
    switch (kind) {
    case CVXDataMgr::Thermodynamic:
        return CVXDataMgr::ThermodynamicOpen | CVXDataMgr::ThermodynamicRead | CVXDataMgr::SystemLinked;
    case CVXDataMgr::Diffusion: return CVXDataMgr::DiffusionOpen | CVXDataMgr::DiffusionRead;
    default: return CVXDataMgr::PhysicalOpen | CVXDataMgr::PhysicalRead;
    }
}

template <class Record>
void writeSelections(ChunkedDataStream& stream, const std::vector<Record>& records)
{
    *stream.stream << static_cast<qint32>(records.size());
    for (const Record& r : records) {
        CVXString(r.Name).Write(stream);
        *stream.stream << static_cast<qint32>(r.Selected) << static_cast<qint32>(r.SelectedAtRead);
    }
}

bool readSelections(ChunkedDataStream& stream, std::vector<StoredSelection>& selections)
{
    // An empty name and two flags at the least.
    const qint64 n = record::readCount(stream, 1 + 2 * sizeof(qint32));
    for (qint64 i = 0; i < n && record::inOrder(stream); ++i) {
        StoredSelection s;
        s.name.Read(stream);
        s.selected = record::read<qint32>(stream);
        s.selectedAtRead = record::read<qint32>(stream);
        selections.push_back(s);
    }
    return n >= 0 && record::inOrder(stream);
}

// Applies the stored flags to the records of the same name (case ignored);
// records the section does not name keep their flags.
template <class Record>
void applySelections(std::vector<Record>& records, const std::vector<StoredSelection>& selections)
{
    for (const StoredSelection& s : selections) {
        for (Record& r : records) {
            if (CompareNoCase(r.Name, s.name.GetString()) != 0) continue;
            r.Selected = s.selected;
            r.SelectedAtRead = s.selectedAtRead;
            break;
        }
    }
}

} // namespace

bool CVXDataMgr::WriteSection(ChunkedDataStream& stream) const
{
    QDataStream& out = *stream.stream;
    out << kSectionLayout;
    for (int kind = Thermodynamic; kind <= Physical; ++kind) {
        const KindData& data = Data(kind);
        const bool present = !data.fileBytes.isEmpty();
        out << qint32(present ? 1 : 0);
        if (!present) continue;
        out << data.fileName << static_cast<qint32>(*flags_ & kindFlags(kind)) << data.fileBytes;
    }
    writeSelections(stream, elements_);
    writeSelections(stream, phases_);
    out << static_cast<qint32>(constituentTexts_.size());
    for (const QByteArray& text : constituentTexts_) out << text;
    referenceName_.Write(stream);
    Write(stream);
    return out.status() == QDataStream::Ok;
}

bool CVXDataMgr::ReadSection(ChunkedDataStream& stream)
{
    // The whole section is read before anything is restored. Whatever fails,
    // no data of an earlier database stays behind to mix with what the rest
    // of the workspace restores.
    StoredFile files[3];
    std::vector<StoredSelection> elements;
    std::vector<StoredSelection> phases;
    QList<QByteArray> constituentTexts;
    CVXString reference;
    const auto readAll = [&] {
        if (record::read<qint32>(stream) != kSectionLayout || !record::inOrder(stream)) {
            stream.stream->setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        for (StoredFile& file : files) {
            file.present = record::read<qint32>(stream) != 0;
            if (!file.present) continue;
            file.name = record::read<QString>(stream);
            file.flags = record::read<qint32>(stream);
            file.bytes = record::read<QByteArray>(stream);
        }
        if (!record::inOrder(stream) || !readSelections(stream, elements) || !readSelections(stream, phases))
            return false;
        const qint64 texts = record::readCount(stream, sizeof(quint32));
        for (qint64 i = 0; i < texts && record::inOrder(stream); ++i)
            constituentTexts.append(record::read<QByteArray>(stream));
        reference.Read(stream);
        return texts >= 0 && record::inOrder(stream);
    };
    const auto restore = [&] {
        for (int kind = Thermodynamic; kind <= Physical; ++kind) {
            const StoredFile& file = files[kind - 1];
            if (!file.present) continue;
            if (!LoadFileBytes(kind, file.name, file.bytes, false)) return false;
            SetStatusFlag(kindFlags(kind) & static_cast<std::uint32_t>(file.flags), true);
        }
        applySelections(elements_, elements);
        applySelections(phases_, phases);
        for (qsizetype i = constituentTexts_.size(); i < constituentTexts.size(); ++i)
            constituentTexts_.append(constituentTexts[i]);
        referenceName_ = reference;
        referenceIndex_ = -1;
        return Read(stream);
    };

    const bool ok = readAll();
    Reset(Thermodynamic);
    if (ok && restore()) return true;
    Reset(Thermodynamic);
    return false;
}

bool CVXDataMgr::Write(ChunkedDataStream& stream) const
{
    return vx::app::defaultSystem().WriteCompositionBlock(stream);
}

bool CVXDataMgr::Read(ChunkedDataStream& stream)
{
    CVXGibbs& gibbs = vx::app::defaultSystem();
    gibbs.TakeSelectedElements();
    return gibbs.ReadCompositionBlock(stream) && record::inOrder(stream);
}
