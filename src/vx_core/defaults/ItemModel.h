#pragma once

#include <QAbstractItemModel>

#include <memory>

namespace core::defaults {

class ModelDataCategory;
class ModelDataNode;
class Serializer;
class Unserializer;

// The defaults tree as a Qt item model. Rows are the children of a category;
// column 0 shows a node's name, column 1 a variable's value, which is the only
// editable cell. The tree is absent until it is loaded (or a node is added or
// merged in); its root is a category with an empty name.
//
// Copies made by clone share the tree, the serializer and the unserializer:
// a tree loaded through one copy is the tree of all of them. Each copy
// notifies only its own views. Not for concurrent use.
class ItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Flag {
        LoadOnCreate = 1, // read the tree through the unserializer when built
        SaveOnDestroy = 2 // write it through the serializer when destroyed
    };

    explicit ItemModel(std::shared_ptr<Serializer> serializer = nullptr,
                       std::shared_ptr<Unserializer> unserializer = nullptr, int flags = 0,
                       QObject* parent = nullptr);
    // With SaveOnDestroy, writes the tree; a failure is printed (Error).
    ~ItemModel() override;

    // A second model with the same flags over the same tree, serializer and
    // unserializer. The caller owns it.
    ItemModel* clone() const;

    int modelFlags() const { return flags_; }
    void setSerializer(std::shared_ptr<Serializer> serializer) { serializer_ = std::move(serializer); }
    void setUnserializer(std::shared_ptr<Unserializer> unserializer) { unserializer_ = std::move(unserializer); }

    // Whether a tree is present.
    bool hasData() const;
    ModelDataCategory* root() const;

    // Replaces the tree by what the unserializer reads. False without an
    // unserializer; its exceptions pass through and leave the tree as it was.
    bool load();
    // Writes the tree through the serializer; false without one or without a
    // tree. The serializer's exceptions pass through.
    bool save();

    // The node `name` in the category `path` (category names separated by
    // "\", empty for the root), comparing names ignoring case; the category
    // itself for an empty name; null when there is none.
    ModelDataNode* find(const QString& path, const QString& name) const;

    // Mode 1: the other tree's variables replace those of the same name and
    // path, its other nodes are added (a node of another kind than the one it
    // meets replaces it). Other modes answer false and change nothing.
    bool merge(const ItemModel& other, int mode);

    // Appends a copy of the node as the last row of the root, creating an
    // empty root when there is no tree. Views are reset.
    void addNode(const ModelDataNode& node);

    // Resets the views after nodes were changed directly.
    void refresh();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // No header texts: the base class would number the columns.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stores the value into column 1 of a variable (edit or display role);
    // refuses everything else.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Tree;

    ItemModel(const ItemModel& source);
    ModelDataCategory* categoryOf(const QModelIndex& parent) const;

    std::shared_ptr<Tree> tree_;
    std::shared_ptr<Serializer> serializer_;
    std::shared_ptr<Unserializer> unserializer_;
    int flags_ = 0;
};

} // namespace core::defaults
