#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <vector>

namespace vxc {

// The composition dependency `dependency` (0-5) of one phase's kinetic data
// as an editable table: one row per element of the current Gibbs system
// (vacancy excluded) with the columns element, coefficient and exponent. The
// texts are read when the model is built; edits stay in the model and reach
// the phase when the model is destroyed.
//
// Every row remembers its element (index and symbol) from the build. When
// the system's elements change meanwhile, a row is written back only while
// its index still names the element of its symbol; others are skipped.
class CompositionDependencyModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    CompositionDependencyModel(void* phase, int dependency, QObject* parent = nullptr);
    ~CompositionDependencyModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Only EditRole changes a cell; no change signal is emitted.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row
    {
        int element = -1;
        QByteArray symbol;
        std::array<QString, 3> cells; // element label, coefficient, exponent
    };

    bool IsCell(const QModelIndex& index) const;

    void* phase_;
    int dependency_;
    std::vector<Row> rows_;
};

} // namespace vxc
