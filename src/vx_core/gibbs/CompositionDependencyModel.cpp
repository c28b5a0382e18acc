#include "gibbs/CompositionDependencyModel.h"

#include "app/CVX_coreApp.h"

#include "kernel_helpers.h"

namespace vxc {

namespace {

constexpr int kCoefficientCode = 1901;
constexpr int kExponentCode = 1907;

CVXGibbs& currentGibbs() { return *CVX_coreApp::instance().currentGibbs; }

} // namespace

CompositionDependencyModel::CompositionDependencyModel(void* phase, int dependency, QObject* parent)
    : QAbstractItemModel(parent), phase_(phase), dependency_(dependency)
{
    CVXGibbs& gibbs = currentGibbs();
    auto* const handle = static_cast<CVXPhase*>(phase_);
    const auto text = [&](int code, int element) {
        int in = element;
        char* value = nullptr;
        return gibbs.GetKineticPropertyFromHandle(handle, code + dependency_, &in, nullptr, &value) && value
                   ? QString::fromUtf8(value)
                   : QString();
    };
    for (int i = 0; i < gibbs.GetNumElements(); ++i) {
        if (i == gibbs.VacancyIndex) continue;
        Row row;
        row.element = i;
        row.symbol = gibbs.Elements[i].Name;
        row.cells = {QStringLiteral("%1").arg(QString::fromLatin1(row.symbol), 0, QLatin1Char(' ')),
                     text(kCoefficientCode, i), text(kExponentCode, i)};
        rows_.push_back(std::move(row));
    }
}

CompositionDependencyModel::~CompositionDependencyModel()
{
    CVXGibbs& gibbs = currentGibbs();
    auto* const handle = static_cast<CVXPhase*>(phase_);
    for (const Row& row : rows_) {
        // The element must still be the one the row was built for.
        if (!gibbs.IsValidElementIndex(row.element) ||
            CompareNoCase(gibbs.Elements[row.element].Name, row.symbol.constData()) != 0)
            continue;
        gibbs.SetKineticPropertyFromHandle(handle, kCoefficientCode + dependency_, row.element, 0.0,
                                           row.cells[1].toUtf8().constData());
        gibbs.SetKineticPropertyFromHandle(handle, kExponentCode + dependency_, row.element, 0.0,
                                           row.cells[2].toUtf8().constData());
    }
}

bool CompositionDependencyModel::IsCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() >= 0 &&
           index.row() < static_cast<int>(rows_.size()) && index.column() >= 0 && index.column() < 3;
}

QModelIndex CompositionDependencyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= 3)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex CompositionDependencyModel::parent(const QModelIndex&) const { return QModelIndex(); }

int CompositionDependencyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CompositionDependencyModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant CompositionDependencyModel::data(const QModelIndex& index, int role) const
{
    if (!IsCell(index) || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return rows_[static_cast<size_t>(index.row())].cells[static_cast<size_t>(index.column())];
}

bool CompositionDependencyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !IsCell(index)) return false;
    rows_[static_cast<size_t>(index.row())].cells[static_cast<size_t>(index.column())] = value.toString();
    return true;
}

QVariant CompositionDependencyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const kTitles[] = {"element", "coefficient", "exponent"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return QString::fromLatin1(kTitles[section]);
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags CompositionDependencyModel::flags(const QModelIndex& index) const
{
    return QAbstractItemModel::flags(index) | Qt::ItemIsEditable;
}

} // namespace vxc
