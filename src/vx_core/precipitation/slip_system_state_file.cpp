#include "precipitation/slip_system_state_file.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <array>
#include <cstdio>

namespace {

constexpr std::array<const char*, 3> kSlipTypes = {"slip", "cross-slip", "twinning"};
constexpr std::array<const char*, 3> kLoadTypes = {"tension", "compression", "symmetric"};

// The columns in the order the writer puts them.
constexpr std::array<const char*, 13> kColumns = {"active", "sd_U", "sd_V", "sd_T", "sd_W", "sn_h", "sn_k",
                                                  "sn_i", "sn_l", "slip_type", "load_type", "CRSS", "sigma_i"};

// The integer columns sd_U .. sn_l, in column order.
std::array<std::int32_t*, 8> Indices(CVXSlipSystemEntry& e)
{
    return {&e.sd_U, &e.sd_V, &e.sd_T, &e.sd_W, &e.sn_h, &e.sn_k, &e.sn_i, &e.sn_l};
}

const char* NameOf(const std::array<const char*, 3>& names, int code)
{
    return code >= 0 && code < 3 ? names[static_cast<size_t>(code)] : "";
}

int CodeOf(const std::array<const char*, 3>& names, const QString& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

void SetField(CVXSlipSystemEntry& entry, const QString& column, const QString& field)
{
    if (column == QLatin1String("active")) {
        entry.active = field == QLatin1String("yes");
    } else if (column == QLatin1String("slip_type")) {
        entry.slip_type = SlipSystemTypeFromName(field);
    } else if (column == QLatin1String("load_type")) {
        entry.load_type = LoadTypeFromName(field);
    } else if (column == QLatin1String("CRSS")) {
        CVXSlipSystemEntry::SetText(entry.CRSS, field.toLatin1().constData());
    } else if (column == QLatin1String("sigma_i")) {
        entry.sigma_i = field.toLatin1().toDouble(); // "C" locale; 0 when not a number
    } else {
        const auto fields = Indices(entry);
        for (size_t i = 0; i < fields.size(); ++i)
            if (column == QLatin1String(kColumns[i + 1])) *fields[i] = field.toInt(); // 0 when not a number
    }
}

} // namespace

const char* SlipSystemTypeName(int code)
{
    return NameOf(kSlipTypes, code);
}

const char* LoadTypeName(int code)
{
    return NameOf(kLoadTypes, code);
}

int SlipSystemTypeFromName(const QString& name)
{
    return CodeOf(kSlipTypes, name);
}

int LoadTypeFromName(const QString& name)
{
    return CodeOf(kLoadTypes, name);
}

bool WriteSlipSystemStateFile(const char* path, const std::vector<CVXSlipSystemEntry>& entries)
{
    if (!path) return false;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray frame = QByteArray(66, '*') + "\r\n";
    QByteArray text = frame + frame;
    text += "*** Vantrel Slip System State File                             ***\r\n";
    text += "***" + QByteArray(60, ' ') + "***\r\n\r\n";
    for (size_t i = 0; i < kColumns.size(); ++i)
        text += QByteArray("| ") + kColumns[i] + (i + 1 < kColumns.size() ? " \t" : " |");
    text += "\r\n";
    for (const CVXSlipSystemEntry& e : entries) {
        text += e.active ? "yes" : "no";
        for (std::int32_t v : {e.sd_U, e.sd_V, e.sd_T, e.sd_W, e.sn_h, e.sn_k, e.sn_i, e.sn_l})
            text += '\t' + QByteArray::number(v);
        text += QByteArray("\t") + SlipSystemTypeName(e.slip_type) + '\t' + LoadTypeName(e.load_type) + '\t';
        text += QString::fromUtf8(e.CRSS ? e.CRSS : "").toUtf8();
        char sigma[64];
        std::snprintf(sigma, sizeof sigma, "%.12e", e.sigma_i);
        text += QByteArray("\t") + sigma + "\r\n";
    }
    return file.write(text) == text.size();
}

bool ReadSlipSystemStateFile(const char* path, std::vector<CVXSlipSystemEntry>& entries)
{
    if (!path) return false;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QStringList header;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        bytes.replace("\r\n", "");
        if (bytes.endsWith('\n')) bytes.chop(1);
        const QString line = QString::fromUtf8(bytes);
        if (line.contains(QLatin1String("***"))) continue;
        if (line.contains(QLatin1Char('|'))) {
            header.clear();
            for (QString part : line.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                part = part.trimmed();
                part.remove(QLatin1Char('\t'));
                header.append(part);
            }
            continue;
        }
        if (line.isEmpty()) continue;
        if (header.isEmpty()) return false;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != header.size()) continue; // a row that does not fit the header
        CVXSlipSystemEntry& entry = entries.emplace_back();
        for (qsizetype j = 0; j < fields.size(); ++j) SetField(entry, header[j], fields[j]);
    }
    return true;
}
