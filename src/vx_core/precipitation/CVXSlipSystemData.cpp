#include "precipitation/CVXSlipSystemData.h"

#include "expr/record_stream.h"
#include "gibbs/CVXGibbs.h"

#include "ChunkedDataStream.h"

#include <QByteArray>

CVXSlipSystemData::CVXSlipSystemData(CVXGibbs* gibbs) : Gibbs(gibbs)
{
    Expression.SetContext(gibbs);
}

CVXSlipSystemData::CVXSlipSystemData(CVXGibbs* gibbs, const CVXSlipSystemEntry& entry) : CVXSlipSystemData(gibbs)
{
    CVXSlipSystemEntry::operator=(entry);
    Name = name ? name : "";
    if (CRSS) Expression.SetFuncDesc(CRSS, gibbs);
}

void CVXSlipSystemData::SetName(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    Name = latin1.constData();
    SetText(name, latin1.constData());
}

void CVXSlipSystemData::SetExpression(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    SetText(CRSS, latin1.constData());
    if (Gibbs) Expression.SetFuncDesc(CRSS, Gibbs);
}

bool CVXSlipSystemData::Write(ChunkedDataStream& stream) const
{
    QDataStream& s = *stream.stream;
    s << active << QString::fromLatin1(name ? name : "");
    for (std::int32_t v : {slip_type, load_type, sd_U, sd_V, sd_T, sd_W, sn_h, sn_k, sn_i, sn_l}) s << qint32(v);
    s << QString::fromLatin1(CRSS ? CRSS : "") << false;
    return core::expr::record::inOrder(stream);
}

bool CVXSlipSystemData::Read(ChunkedDataStream& stream)
{
    namespace record = core::expr::record;
    active = record::read<bool>(stream);
    SetName(record::read<QString>(stream));
    for (std::int32_t* v : {&slip_type, &load_type, &sd_U, &sd_V, &sd_T, &sd_W, &sn_h, &sn_k, &sn_i, &sn_l})
        *v = record::read<qint32>(stream);
    const QString crss = record::read<QString>(stream);
    if (!record::inOrder(stream)) return false;
    SetExpression(crss);
    if (record::read<bool>(stream)) record::read<bool>(stream);
    return record::inOrder(stream);
}
