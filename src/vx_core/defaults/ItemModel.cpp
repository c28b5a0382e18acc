#include "defaults/ItemModel.h"

#include "defaults/ModelDataCategory.h"
#include "defaults/ModelDataVariable.h"
#include "defaults/Serializer.h"
#include "io/category.h"
#include "io/print.h"

#include "common/exceptions.h"

#include <QStringList>

namespace core::defaults {

struct ItemModel::Tree
{
    std::unique_ptr<ModelDataCategory> root;
};

namespace {

ModelDataNode* nodeOf(const QModelIndex& index)
{
    return static_cast<ModelDataNode*>(index.internalPointer());
}

void mergeInto(ModelDataCategory& target, const ModelDataCategory& source)
{
    for (const auto& row : source.children()) {
        for (const auto& node : row) {
            ModelDataNode* existing = target.findChild(node->name());
            if (!existing)
                target.addRow(node->clone());
            else if (existing->kind() != node->kind())
                target.replaceChild(existing, std::unique_ptr<ModelDataNode>(node->clone()));
            else if (node->isVariable())
                static_cast<ModelDataVariable*>(existing)->setValue(
                    static_cast<const ModelDataVariable&>(*node).value());
            else
                mergeInto(static_cast<ModelDataCategory&>(*existing), static_cast<const ModelDataCategory&>(*node));
        }
    }
}

} // namespace

ItemModel::ItemModel(std::shared_ptr<Serializer> serializer, std::shared_ptr<Unserializer> unserializer,
                     int flags, QObject* parent)
    : QAbstractItemModel(parent), tree_(std::make_shared<Tree>()), serializer_(std::move(serializer)),
      unserializer_(std::move(unserializer)), flags_(flags)
{
    if (flags_ & LoadOnCreate) load();
}

ItemModel::ItemModel(const ItemModel& source)
    : QAbstractItemModel(nullptr), tree_(source.tree_), serializer_(source.serializer_),
      unserializer_(source.unserializer_), flags_(source.flags_)
{
}

ItemModel::~ItemModel()
{
    if (!(flags_ & SaveOnDestroy)) return;
    try {
        save();
    } catch (const common::exc::Exception& e) {
        vx::io::print(vx::io::Error, QStringLiteral("*** error *** could not save the defaults: %1\n").arg(e.toQString()));
    } catch (...) {
        vx::io::print(vx::io::Error, QStringLiteral("*** error *** could not save the defaults\n"));
    }
}

ItemModel* ItemModel::clone() const
{
    return new ItemModel(*this);
}

bool ItemModel::hasData() const
{
    return tree_->root != nullptr;
}

ModelDataCategory* ItemModel::root() const
{
    return tree_->root.get();
}

bool ItemModel::load()
{
    if (!unserializer_) return false;
    std::unique_ptr<ModelDataCategory> root = unserializer_->unserialize();
    beginResetModel();
    tree_->root = std::move(root);
    endResetModel();
    return true;
}

bool ItemModel::save()
{
    if (!serializer_ || !tree_->root) return false;
    return serializer_->serialize(*tree_->root);
}

ModelDataNode* ItemModel::find(const QString& path, const QString& name) const
{
    ModelDataCategory* category = tree_->root.get();
    if (!category) return nullptr;
    for (const QString& part : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        ModelDataNode* child = category->findChild(part);
        if (!child || !child->isCategory()) return nullptr;
        category = static_cast<ModelDataCategory*>(child);
    }
    return name.isEmpty() ? category : category->findChild(name);
}

bool ItemModel::merge(const ItemModel& other, int mode)
{
    if (mode != 1) return false;
    if (!other.hasData() || other.tree_ == tree_) return true;
    beginResetModel();
    if (tree_->root)
        mergeInto(*tree_->root, *other.tree_->root);
    else
        tree_->root.reset(other.tree_->root->clone());
    endResetModel();
    return true;
}

void ItemModel::addNode(const ModelDataNode& node)
{
    beginResetModel();
    if (!tree_->root) tree_->root = std::make_unique<ModelDataCategory>(QString());
    tree_->root->addRow(node.clone());
    endResetModel();
}

void ItemModel::refresh()
{
    beginResetModel();
    endResetModel();
}

ModelDataCategory* ItemModel::categoryOf(const QModelIndex& parent) const
{
    if (!parent.isValid()) return tree_->root.get();
    if (parent.column() != 0) return nullptr;
    ModelDataNode* node = nodeOf(parent);
    return node->isCategory() ? static_cast<ModelDataCategory*>(node) : nullptr;
}

QModelIndex ItemModel::index(int row, int column, const QModelIndex& parent) const
{
    const ModelDataCategory* category = categoryOf(parent);
    if (!category || row < 0 || row >= category->rowCount() || column < 0 || column >= columnCount()) return {};
    const auto& cells = category->children()[static_cast<size_t>(row)];
    // A one-column row stands for its node in every column: column 1 of a
    // variable row is the variable itself.
    const auto& cell = static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : cells.front();
    return createIndex(row, column, cell.get());
}

QModelIndex ItemModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) return {};
    ModelDataCategory* category = nodeOf(child)->parent();
    if (!category || category == tree_->root.get() || !category->parent()) return {};
    return createIndex(category->parent()->rowOf(category), 0, category);
}

int ItemModel::rowCount(const QModelIndex& parent) const
{
    const ModelDataCategory* category = categoryOf(parent);
    return category ? category->rowCount() : 0;
}

int ItemModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant ItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const ModelDataNode* node = nodeOf(index);
    if (index.column() == 0) return role == Qt::DisplayRole ? QVariant(node->name()) : QVariant();
    const bool valueRole = role == Qt::DisplayRole || role == Qt::EditRole;
    if (index.column() == 1 && node->isVariable() && valueRole)
        return static_cast<const ModelDataVariable*>(node)->value();
    return {};
}

Qt::ItemFlags ItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 1 && nodeOf(index)->isVariable()) result |= Qt::ItemIsEditable;
    return result;
}

QVariant ItemModel::headerData(int, Qt::Orientation, int) const
{
    return {};
}

bool ItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 1 || (role != Qt::EditRole && role != Qt::DisplayRole)) return false;
    ModelDataNode* node = nodeOf(index);
    if (!node->isVariable()) return false;
    static_cast<ModelDataVariable*>(node)->setValue(value);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

} // namespace core::defaults
