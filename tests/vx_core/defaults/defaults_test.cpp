#include "defaults/FileSerializer.h"
#include "defaults/ItemModel.h"
#include "defaults/ModelDataCategory.h"
#include "defaults/ModelDataVariable.h"
#include "defaults/NullSerializer.h"
#include "defaults/QSettingsSerializer.h"
#include "io/sink_exceptions.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace core::defaults;

QString valueAt(const ItemModel& model, const char* path, const char* name)
{
    const ModelDataNode* node = model.find(QString::fromUtf8(path), QString::fromUtf8(name));
    if (!node) return QStringLiteral("<none>");
    if (!node->isVariable()) return QStringLiteral("<category>");
    return static_cast<const ModelDataVariable*>(node)->value().toString();
}

// The tree as text, one line per node in row order: "path = value" or "path/".
void describe(const ModelDataCategory& category, QString& out)
{
    for (const auto& row : category.children()) {
        for (const auto& node : row) {
            if (node->isVariable()) {
                out += node->path() + QLatin1String(" = ")
                    + static_cast<const ModelDataVariable&>(*node).value().toString() + QLatin1Char('\n');
            } else {
                out += node->path() + QLatin1String("/\n");
                describe(static_cast<const ModelDataCategory&>(*node), out);
            }
        }
    }
}

QString describe(const ModelDataCategory& root)
{
    QString out;
    describe(root, out);
    return out;
}

ModelDataVariable* addVariable(ModelDataCategory& category, const QString& name, const QVariant& value)
{
    auto* variable = new ModelDataVariable(name);
    variable->setValue(value);
    category.addRow(variable);
    return variable;
}

ModelDataCategory* addCategory(ModelDataCategory& category, const QString& name)
{
    auto* child = new ModelDataCategory(name);
    category.addRow(child);
    return child;
}

std::string repoFile(const char* relative)
{
    // VX_TESTS_DIR rather than __FILE__: a compiler cache may turn __FILE__ into a relative path.
    return (std::filesystem::path(VX_TESTS_DIR) / ".." / relative).lexically_normal().string();
}

class DefaultsTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& content, const char* name = "defaults.txt")
    {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        vx::test::writeFile(path, content);
        return path;
    }

    // A model loaded from the text.
    std::unique_ptr<ItemModel> load(const QByteArray& content)
    {
        return std::make_unique<ItemModel>(nullptr, std::make_shared<FileUnserializer>(write(content)),
                                           ItemModel::LoadOnCreate);
    }

    QTemporaryDir dir_;
};

TEST_F(DefaultsTest, FileFormat)
{
    const auto model = load("\xEF\xBB\xBF# leading comment\r\n"
                            "root_value = 1\r\n"
                            "   # indented comment\r\n"
                            "\r\n"
                            "[global]\r\n"
                            "file_date = 2025-01-15\r\n"
                            "[ global \\ FE ]\r\n"
                            "step_start = 300 + 1\r\n"
                            "phase = FCC_A1#01\r\n"
                            "formula = a=b # kept\r\n"
                            "label = \"  two  words \"\r\n"
                            "quote = \"x\r\n"
                            "empty =\r\n"
                            "Step_Start = 400\r\n"
                            "[GLOBAL]\n"
                            "extra = x\n"
                            "[phases\\FE\\FCC_A1\\precipitation_domain]\n"
                            "youngs_modulus = 195e9\n"
                            "unicode = 5 \xC2\xB5m");
    struct Expect
    {
        const char* path;
        const char* name;
        const char* value;
    };
    for (const Expect& e : {Expect{"", "root_value", "1"}, Expect{"global", "file_date", "2025-01-15"},
                            Expect{"global\\fe", "STEP_START", "400"}, Expect{"Global\\FE", "phase", "FCC_A1#01"},
                            Expect{"global\\FE", "formula", "a=b # kept"},
                            Expect{"global\\FE", "label", "  two  words "}, Expect{"global\\FE", "quote", "\"x"},
                            Expect{"global\\FE", "empty", ""}, Expect{"global", "extra", "x"},
                            Expect{"phases\\FE\\FCC_A1\\precipitation_domain", "youngs_modulus", "195e9"},
                            Expect{"phases\\FE\\FCC_A1\\precipitation_domain", "unicode", "5 \xC2\xB5m"},
                            Expect{"global", "FE", "<category>"}, Expect{"global", "missing", "<none>"},
                            Expect{"nowhere", "file_date", "<none>"}}) {
        EXPECT_EQ(valueAt(*model, e.path, e.name), QString::fromUtf8(e.value)) << e.path << " " << e.name;
    }
    // The reopened header and the repeated name add no second node.
    EXPECT_EQ(describe(*model->root()), QStringLiteral("root_value = 1\n"
                                                       "global/\n"
                                                       "global/file_date = 2025-01-15\n"
                                                       "global/FE/\n"
                                                       "global/FE/step_start = 400\n"
                                                       "global/FE/phase = FCC_A1#01\n"
                                                       "global/FE/formula = a=b # kept\n"
                                                       "global/FE/label =   two  words \n"
                                                       "global/FE/quote = \"x\n"
                                                       "global/FE/empty = \n"
                                                       "global/extra = x\n"
                                                       "phases/\n"
                                                       "phases/FE/\n"
                                                       "phases/FE/FCC_A1/\n"
                                                       "phases/FE/FCC_A1/precipitation_domain/\n"
                                                       "phases/FE/FCC_A1/precipitation_domain/youngs_modulus = 195e9\n"
                                                       "phases/FE/FCC_A1/precipitation_domain/unicode = 5 µm\n"));
    EXPECT_EQ(model->find(QString(), QString()), model->root());
}

TEST_F(DefaultsTest, SyntaxErrorsNameFileLineAndFault)
{
    struct Bad
    {
        const char* text;
        int line;
        const char* fault;
    };
    for (const Bad& bad : {Bad{"[global\n", 1, "missing ']'"}, Bad{"a = 1\r\n[]\r\n", 2, "empty category name"},
                           Bad{"[a\\\\b]\n", 1, "empty category name"}, Bad{"[a\\]\n", 1, "empty category name"},
                           Bad{"[a] x\n", 1, "unexpected text after ']'"},
                           Bad{"x = 1\njust text\n", 2, "expected 'name = value'"},
                           Bad{"\n\n  = 5\n", 3, "missing variable name"},
                           Bad{"[a]\nb = 1\n[a\\b]\n", 3, "'b' is a variable, not a category"},
                           Bad{"[a\\b]\n[a]\nB = 1\n", 3, "'B' is a category, not a variable"}}) {
        const QString path = write(bad.text);
        ItemModel model(nullptr, std::make_shared<FileUnserializer>(path));
        try {
            model.load();
            ADD_FAILURE() << "no error for " << bad.text;
        } catch (const common::exc::SyntaxException& e) {
            const QString expected = QStringLiteral("%1:%2: ").arg(path).arg(bad.line);
            EXPECT_TRUE(e.toQString().startsWith(expected)) << e.toStdString();
            EXPECT_TRUE(e.toQString().contains(QString::fromUtf8(bad.fault))) << e.toStdString();
        }
        EXPECT_FALSE(model.hasData());
    }
}

TEST_F(DefaultsTest, MissingFileRaisesFileNotFound)
{
    ItemModel model(nullptr, std::make_shared<FileUnserializer>(dir_.filePath(QStringLiteral("none.txt"))));
    EXPECT_THROW(model.load(), common::exc::FileNotFoundException);
    EXPECT_FALSE(model.hasData());
    EXPECT_FALSE(ItemModel().load()); // no unserializer
}

TEST_F(DefaultsTest, WriterRoundTripsAndWritesTheDocumentedLayout)
{
    ModelDataCategory root{QString()};
    addVariable(root, QStringLiteral("top"), QStringLiteral("1"));
    ModelDataCategory* global = addCategory(root, QStringLiteral("global"));
    addVariable(*global, QStringLiteral("file_date"), QStringLiteral("2025-01-15"));
    ModelDataCategory* fe = addCategory(*global, QStringLiteral("FE"));
    addVariable(*global, QStringLiteral("after_category"), QStringLiteral("x"));
    addVariable(*fe, QStringLiteral("padded"), QStringLiteral(" a  b "));
    addVariable(*fe, QStringLiteral("quoted"), QStringLiteral("\"q\""));
    addVariable(*fe, QStringLiteral("hash"), QStringLiteral("FCC_A1#01 = x"));
    addVariable(*fe, QStringLiteral("empty"), QString());
    addVariable(*fe, QStringLiteral("unicode"), QStringLiteral("\u00b5m"));
    addCategory(root, QStringLiteral("empty_category"));

    const QString path = dir_.filePath(QStringLiteral("written.txt"));
    EXPECT_TRUE(FileSerializer(path, 7).serialize(root));
    EXPECT_EQ(vx::test::readFile(path), QByteArray("top = 1\n"
                                                   "\n[global]\n"
                                                   "file_date = 2025-01-15\n"
                                                   "after_category = x\n"
                                                   "\n[global\\FE]\n"
                                                   "padded = \" a  b \"\n"
                                                   "quoted = \"\"q\"\"\n"
                                                   "hash = FCC_A1#01 = x\n"
                                                   "empty = \n"
                                                   "unicode = \xC2\xB5m\n"
                                                   "\n[empty_category]\n"));

    const auto reread = FileUnserializer(path).unserialize();
    // Variables come before the sub-categories of their category on reading.
    EXPECT_EQ(describe(*reread), QStringLiteral("top = 1\n"
                                                "global/\n"
                                                "global/file_date = 2025-01-15\n"
                                                "global/after_category = x\n"
                                                "global/FE/\n"
                                                "global/FE/padded =  a  b \n"
                                                "global/FE/quoted = \"q\"\n"
                                                "global/FE/hash = FCC_A1#01 = x\n"
                                                "global/FE/empty = \n"
                                                "global/FE/unicode = \u00b5m\n"
                                                "empty_category/\n"));
}

TEST_F(DefaultsTest, WriterRefusesWhatTheFormatCannotCarry)
{
    const QString path = write("keep = me\n", "target.txt");
    const auto refused = [&path](const QString& category, const QString& name, const QString& value) {
        ModelDataCategory root{QString()};
        ModelDataCategory* parent = category.isEmpty() ? &root : addCategory(root, category);
        addVariable(*parent, name, value);
        EXPECT_THROW(FileSerializer(path).serialize(root), common::exc::FileWriteException)
            << category.toStdString() << "|" << name.toStdString() << "|" << value.toStdString();
    };
    refused(QString(), QStringLiteral("a=b"), QStringLiteral("1"));
    refused(QString(), QStringLiteral("#name"), QStringLiteral("1"));
    refused(QString(), QStringLiteral("[name"), QStringLiteral("1"));
    refused(QString(), QStringLiteral(" padded"), QStringLiteral("1"));
    refused(QString(), QString(), QStringLiteral("1"));
    refused(QString(), QStringLiteral("multi"), QStringLiteral("line\nbreak"));
    refused(QStringLiteral("a\\b"), QStringLiteral("x"), QStringLiteral("1"));
    refused(QStringLiteral("a]"), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(vx::test::readFile(path), QByteArray("keep = me\n"));

    ModelDataCategory root{QString()};
    EXPECT_THROW(FileSerializer(dir_.filePath(QStringLiteral("no/such/dir.txt"))).serialize(root),
                 common::exc::FileOpenException);
}

TEST_F(DefaultsTest, MergeModeOneLetsTheOtherTreeWin)
{
    const auto base = load("[global]\na = 1\nb = 2\n[global\\FE]\nx = 1\n[kinds]\nnode = variable\n");
    const auto user = load("[GLOBAL]\nB = 20\nc = 3\n[Global\\fe]\ny = 2\n[new]\nz = 9\n[kinds\\node]\nv = 1\n");
    const QString before = describe(*base->root());

    EXPECT_FALSE(base->merge(*user, 0));
    EXPECT_FALSE(base->merge(*user, 2));
    EXPECT_EQ(describe(*base->root()), before);

    EXPECT_TRUE(base->merge(*user, 1));
    EXPECT_EQ(describe(*base->root()), QStringLiteral("global/\n"
                                                      "global/a = 1\n"
                                                      "global/b = 20\n"
                                                      "global/FE/\n"
                                                      "global/FE/x = 1\n"
                                                      "global/FE/y = 2\n"
                                                      "global/c = 3\n"
                                                      "kinds/\n"
                                                      "kinds/node/\n"
                                                      "kinds/node/v = 1\n"
                                                      "new/\n"
                                                      "new/z = 9\n"));
    // The merged tree holds copies: changing the source leaves it alone.
    static_cast<ModelDataVariable*>(user->find(QStringLiteral("new"), QStringLiteral("z")))->setValue(0);
    EXPECT_EQ(valueAt(*base, "new", "z"), QStringLiteral("9"));

    ItemModel empty;
    EXPECT_TRUE(empty.merge(*user, 1));
    EXPECT_EQ(describe(*empty.root()), describe(*user->root()));
    EXPECT_NE(empty.root(), user->root());
    EXPECT_TRUE(base->merge(ItemModel(), 1)); // nothing to merge
}

TEST_F(DefaultsTest, ItemModelColumnsRolesAndFlags)
{
    const auto model = load("top = 1\n[cat]\nv = 2\n[cat\\sub]\nw = 3\n");
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(1, Qt::Vertical).isValid());

    const QModelIndex top = model->index(0, 0);
    const QModelIndex topValue = model->index(0, 1);
    const QModelIndex cat = model->index(1, 0);
    const QModelIndex catValue = model->index(1, 1);
    EXPECT_EQ(top.data(), QVariant(QStringLiteral("top")));
    EXPECT_FALSE(top.data(Qt::EditRole).isValid());
    EXPECT_EQ(topValue.data(), QVariant(QStringLiteral("1")));
    EXPECT_EQ(topValue.data(Qt::EditRole), QVariant(QStringLiteral("1")));
    EXPECT_EQ(topValue.internalPointer(), top.internalPointer()); // the variable itself
    EXPECT_EQ(cat.data(), QVariant(QStringLiteral("cat")));
    EXPECT_FALSE(cat.data(Qt::EditRole).isValid());
    EXPECT_FALSE(catValue.data().isValid());
    EXPECT_FALSE(model->index(2, 0).isValid());
    EXPECT_FALSE(model->index(0, 2).isValid());

    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    EXPECT_EQ(model->flags(top), plain);
    EXPECT_EQ(model->flags(topValue), plain | Qt::ItemIsEditable);
    EXPECT_EQ(model->flags(cat), plain);
    EXPECT_EQ(model->flags(catValue), plain);

    // Parents and children agree two levels down.
    EXPECT_EQ(model->rowCount(cat), 2);
    EXPECT_EQ(model->rowCount(top), 0);
    EXPECT_EQ(model->rowCount(catValue), 0);
    const QModelIndex sub = model->index(1, 0, cat);
    const QModelIndex w = model->index(0, 1, sub);
    EXPECT_EQ(w.data(), QVariant(QStringLiteral("3")));
    EXPECT_EQ(model->parent(w), sub);
    EXPECT_EQ(model->parent(sub), cat);
    EXPECT_FALSE(model->parent(cat).isValid());
    EXPECT_EQ(static_cast<ModelDataNode*>(sub.internalPointer()), model->find(QStringLiteral("cat"), QStringLiteral("sub")));
}

TEST_F(DefaultsTest, SetDataOnlyChangesValueCells)
{
    const auto model = load("top = 1\n[cat]\n");
    int changes = 0;
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("42")));
    EXPECT_EQ(valueAt(*model, "", "top"), QStringLiteral("42"));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("renamed")));
    EXPECT_FALSE(model->setData(model->index(1, 0), QStringLiteral("x")));
    EXPECT_FALSE(model->setData(model->index(1, 1), QStringLiteral("x")));
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("x"), Qt::ToolTipRole));
    EXPECT_FALSE(model->setData(QModelIndex(), QStringLiteral("x")));
    EXPECT_EQ(valueAt(*model, "", "top"), QStringLiteral("42"));
    EXPECT_EQ(changes, 1);
}

TEST_F(DefaultsTest, CloneSharesTreeSerializersAndFlags)
{
    const QString source = write("[a]\nv = 1\n");
    const QString target = dir_.filePath(QStringLiteral("saved.txt"));
    ItemModel model(std::make_shared<FileSerializer>(target), std::make_shared<FileUnserializer>(source),
                    ItemModel::SaveOnDestroy);
    std::unique_ptr<ItemModel> copy(model.clone());
    EXPECT_EQ(copy->modelFlags(), ItemModel::SaveOnDestroy);
    EXPECT_FALSE(copy->hasData());

    ASSERT_TRUE(copy->load()); // through the shared unserializer, into the shared tree
    EXPECT_EQ(model.root(), copy->root());
    copy->setData(copy->index(0, 1, copy->index(0, 0)), QStringLiteral("2"));
    EXPECT_EQ(valueAt(model, "a", "v"), QStringLiteral("2"));

    copy.reset(); // writes through the shared serializer
    EXPECT_EQ(vx::test::readFile(target), QByteArray("[a]\nv = 2\n"));
    EXPECT_TRUE(model.hasData()); // the tree outlives the copy
}

TEST_F(DefaultsTest, AddNodeAppendsACopyToTheRoot)
{
    ItemModel model;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    ModelDataVariable variable(QStringLiteral("new_value"));
    EXPECT_FALSE(variable.value().isValid());
    model.addNode(variable); // creates the root
    ModelDataCategory category(QStringLiteral("new_category"));
    addVariable(category, QStringLiteral("inner"), 5);
    model.addNode(category);

    EXPECT_EQ(resets, 2);
    ASSERT_TRUE(model.hasData());
    EXPECT_EQ(model.rowCount(), 2);
    const ModelDataNode* added = model.find(QString(), QStringLiteral("new_category"));
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, &category);
    EXPECT_EQ(added->parent(), model.root());
    EXPECT_EQ(valueAt(model, "new_category", "inner"), QStringLiteral("5"));
    EXPECT_EQ(model.index(1, 0).data(), QVariant(QStringLiteral("new_category")));
    EXPECT_FALSE(model.index(0, 1).data().isValid()); // an unset value shows nothing
    EXPECT_EQ(category.rowCount(), 1);                  // the argument is not consumed
}

TEST_F(DefaultsTest, SaveAnswersWhetherTheTreeWasWritten)
{
    EXPECT_FALSE(ItemModel().save());
    ItemModel model(std::make_shared<NullSerializer>());
    EXPECT_FALSE(model.save()); // no tree yet
    model.addNode(ModelDataVariable(QStringLiteral("x")));
    EXPECT_TRUE(model.save());
}

TEST_F(DefaultsTest, QSettingsRoundTrip)
{
    const QString org = QStringLiteral("vantrel-test");
    const QString app = QStringLiteral("defaults-test");
    {
        QSettings other(org, app);
        other.setValue(QStringLiteral("unrelated"), 7);
    }
    ModelDataCategory root{QString()};
    addVariable(root, QStringLiteral("top"), QStringLiteral("1"));
    ModelDataCategory* vxg = addCategory(root, QStringLiteral("vxg"));
    ModelDataCategory* console = addCategory(*vxg, QStringLiteral("console"));
    addVariable(*console, QStringLiteral("tree_display"), QStringLiteral("true"));
    addVariable(*vxg, QStringLiteral("width"), QStringLiteral("1.5e3"));

    EXPECT_TRUE(QSettingsSerializer(org, app, QStringLiteral("tree")).serialize(root));
    const auto reread = QSettingsUnserializer(org, app, QStringLiteral("tree")).unserialize();
    EXPECT_EQ(describe(*reread), QStringLiteral("top = 1\n"
                                                "vxg/\n"
                                                "vxg/width = 1.5e3\n"
                                                "vxg/console/\n"
                                                "vxg/console/tree_display = true\n"));
    EXPECT_EQ(QSettings(org, app).value(QStringLiteral("unrelated")).toInt(), 7);

    ItemModel model(nullptr, std::make_shared<QSettingsUnserializer>(org, app, QString()), ItemModel::LoadOnCreate);
    EXPECT_EQ(valueAt(model, "tree\\vxg\\console", "tree_display"), QStringLiteral("true"));
}

TEST_F(DefaultsTest, ShippedPresetFilesLoad)
{
    ItemModel defaults(nullptr, std::make_shared<FileUnserializer>(QString::fromStdString(repoFile("preset/defaults.txt"))),
                       ItemModel::LoadOnCreate);
    EXPECT_NE(valueAt(defaults, "global", "file_date"), QStringLiteral("<none>"));
    EXPECT_EQ(valueAt(defaults, "global\\FE", "default_molar_volume"), QStringLiteral("7.1e-6"));
    EXPECT_EQ(valueAt(defaults, "phases\\FE\\FCC_A1\\precipitation_domain", "taylor_factor"), QStringLiteral("3.06"));

    ItemModel user(nullptr,
                   std::make_shared<FileUnserializer>(QString::fromStdString(repoFile("preset/user_defaults_template.txt"))),
                   ItemModel::LoadOnCreate);
    EXPECT_TRUE(user.hasData());
    EXPECT_TRUE(defaults.merge(user, 1));
    EXPECT_NE(valueAt(defaults, "global", "file_date"), QStringLiteral("<none>"));
}

} // namespace
