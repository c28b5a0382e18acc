// The exported C interface, exercised through libvx_core.so exactly as a host
// sees it: only the public header and the shared library.
#include "vx_core/api/vx_core.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <elf.h>

namespace {

const char* const kExports[] = {
    "VXC_EnableStdOut",
    "VXC_DisableStdOut",
    "VXC_FlushStdOut",
    "VXC_ColineOutputSinkCount",
    "VXC_ColineOutputSinkIdOfSink",
    "VXC_ColineOutputSinkName",
    "VXC_ColineOutputSinkEnable",
    "VXC_ColineOutputSinkDisable",
    "VXC_ColineOutputSinkGetCategory",
    "VXC_ColineOutputSinkSetCategory",
    "VXC_ColineOutputSinkDelete",
    "VXC_ColineOutputSinkAddFileSink",
    "VXC_ColineOutputSinkAddDirSink",
    "VXC_ColineOutputSinkAddStdOutSink",
    "VXC_ColineOutputSinkAddCallbackSink",
};

// The path of the loaded libvx_core.so, from one of its functions.
std::string libraryPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&VXC_ColineOutputSinkCount), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

// The names of all symbols the library defines in its dynamic symbol table
// (what `nm -D --defined-only` lists), read from the ELF file itself.
std::vector<std::string> definedDynamicSymbols(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> image{std::istreambuf_iterator<char>(in), {}};
    if (image.size() < sizeof(Elf64_Ehdr)) return {};
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return {};

    const auto section = [&](std::size_t index) {
        Elf64_Shdr s;
        std::memcpy(&s, image.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynsym = section(i);
        if (dynsym.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr strtab = section(dynsym.sh_link);
        for (std::size_t k = 1; k < dynsym.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + dynsym.sh_offset + k * sizeof sym, sizeof sym);
            if (sym.st_shndx == SHN_UNDEF) continue;
            names.emplace_back(image.data() + strtab.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(ExportedSymbols, EveryExportIsFoundAndNothingElseIsVisible)
{
    const std::string path = libraryPath();
    ASSERT_NE(path.find("libvx_core.so"), std::string::npos) << path;

    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kExports) EXPECT_NE(dlsym(library, name), nullptr) << name;
    // Engine internals stay hidden, C++ and plain C names alike.
    for (const char* hidden : {"_ZN2vx2io11SinkManager8instanceEv", "_ZN11CVX_coreApp8instanceEv",
                               "_ZN2vx2io11echoEnabledE", "scriptNestingLevel"})
        EXPECT_EQ(dlsym(library, hidden), nullptr) << hidden;
    dlclose(library);

    // Only the exported C families may appear among the defined dynamic symbols:
    // no mangled name, whether of the engine or of a template it instantiated.
    const std::vector<std::string> symbols = definedDynamicSymbols(path);
    ASSERT_FALSE(symbols.empty());
    const QRegularExpression exportName("^VX(C|COL|F|M|R|S)_\\w+$");
    std::string unexpected;
    for (const std::string& symbol : symbols)
        if (!exportName.match(QString::fromStdString(symbol)).hasMatch()) unexpected += "\n  " + symbol;
    EXPECT_TRUE(unexpected.empty()) << "dynamic symbols outside the C interface:" << unexpected;
    for (const char* name : kExports) EXPECT_NE(std::find(symbols.begin(), symbols.end(), name), symbols.end()) << name;
}

// Every test leaves the registry as empty as a freshly loaded library.
class OutputSinkExports : public ::testing::Test
{
protected:
    void TearDown() override
    {
        while (VXC_ColineOutputSinkCount() > 0) ASSERT_EQ(VXC_ColineOutputSinkDelete(VXC_ColineOutputSinkIdOfSink(0)), 1);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_F(OutputSinkExports, FreshLibraryHasNoSinks)
{
    EXPECT_EQ(VXC_ColineOutputSinkCount(), 0);
    EXPECT_EQ(VXC_ColineOutputSinkIdOfSink(0), -1);
    EXPECT_FALSE(VXC_FlushStdOut());
}

TEST_F(OutputSinkExports, AddingAStdOutSinkTwiceKeepsOneSink)
{
    const int id = VXC_ColineOutputSinkAddStdOutSink("console");
    ASSERT_GT(id, 0);
    EXPECT_EQ(VXC_ColineOutputSinkAddStdOutSink("console"), id);
    EXPECT_EQ(VXC_ColineOutputSinkCount(), 1);
    EXPECT_EQ(VXC_ColineOutputSinkIdOfSink(0), id);
    EXPECT_EQ(VXC_ColineOutputSinkIdOfSink(1), -1);
    EXPECT_EQ(VXC_ColineOutputSinkIdOfSink(-1), -1);

    const char* name = "";
    EXPECT_EQ(VXC_ColineOutputSinkName(id, &name), 1);
    EXPECT_STREQ(name, "console");
}

TEST_F(OutputSinkExports, FileSinkUnderATakenNameReturnsTheRegisteredSink)
{
    const QString first = dir_.filePath("first.log"), second = dir_.filePath("second.log");
    const int id = VXC_ColineOutputSinkAddFileSink("log", first.toUtf8().constData());
    ASSERT_GT(id, 0);
    EXPECT_EQ(VXC_ColineOutputSinkAddFileSink("log", second.toUtf8().constData()), id);
    EXPECT_EQ(VXC_ColineOutputSinkCount(), 1);

    // The rejected sink opened its file and closed it again when it was destroyed.
    static const QRegularExpression touchedThenClosed(
        "^; touched @\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\n"
        "; closed @\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\n$");
    const QString written = QString::fromUtf8(readFile(second));
    EXPECT_TRUE(touchedThenClosed.match(written).hasMatch()) << written.toStdString();
}

TEST_F(OutputSinkExports, AddFunctionsReportFailuresAsCodes)
{
    const QString missingDir = dir_.filePath("missing/sub/file.log");
    EXPECT_EQ(VXC_ColineOutputSinkAddFileSink("file", missingDir.toUtf8().constData()), -1);

    // A directory below a plain file can be neither found nor created.
    const QString plainFile = dir_.filePath("plain");
    ASSERT_TRUE(QFile(plainFile).open(QIODevice::WriteOnly));
    EXPECT_EQ(VXC_ColineOutputSinkAddDirSink("dir", (plainFile + "/logs").toUtf8().constData()), -2);

    EXPECT_EQ(VXC_ColineOutputSinkAddFileSink(nullptr, "x.log"), -3);
    EXPECT_EQ(VXC_ColineOutputSinkAddFileSink("file", nullptr), -3);
    EXPECT_EQ(VXC_ColineOutputSinkAddDirSink(nullptr, "logs"), -3);
    EXPECT_EQ(VXC_ColineOutputSinkAddDirSink("dir", nullptr), -3);
    EXPECT_EQ(VXC_ColineOutputSinkAddStdOutSink(nullptr), -3);
    EXPECT_EQ(VXC_ColineOutputSinkCount(), 0);

    const QString created = dir_.filePath("new/logs");
    EXPECT_GT(VXC_ColineOutputSinkAddDirSink("dir", created.toUtf8().constData()), 0);
    EXPECT_TRUE(QDir(created).exists());
}

TEST_F(OutputSinkExports, CategoriesAreOnlyAddedAndReadBackClamped)
{
    const int a = VXC_ColineOutputSinkAddStdOutSink("a");
    const int b = VXC_ColineOutputSinkAddStdOutSink("b");
    EXPECT_EQ(VXC_ColineOutputSinkGetCategory(a), 0);

    EXPECT_EQ(VXC_ColineOutputSinkSetCategory(a, 1), 1);
    EXPECT_EQ(VXC_ColineOutputSinkSetCategory(a, 8), 1);
    EXPECT_EQ(VXC_ColineOutputSinkGetCategory(a), 9);

    // -1 widens to every bit, run-time categories included.
    EXPECT_EQ(VXC_ColineOutputSinkSetCategory(b, -1), 1);
    EXPECT_EQ(VXC_ColineOutputSinkGetCategory(b), INT_MAX);
    EXPECT_EQ(VXC_ColineOutputSinkSetCategory(b, 0), 1);
    EXPECT_EQ(VXC_ColineOutputSinkGetCategory(b), INT_MAX);
}

// What a callback sink hands its host: the category with every text, a null
// text for a flush; categories not routed to it never arrive.
TEST_F(OutputSinkExports, CallbackSinkPassesCategoryAndTextAndFlushes)
{
    struct Received
    {
        std::vector<std::pair<int, std::string>> parts;
    } received;
    const auto callback = [](int category, const char* text, void* user) {
        static_cast<Received*>(user)->parts.emplace_back(category, text ? text : "<flush>");
    };
    EXPECT_EQ(VXC_ColineOutputSinkAddCallbackSink(nullptr, callback, &received), -3);
    EXPECT_EQ(VXC_ColineOutputSinkAddCallbackSink("host", nullptr, &received), -3);
    const int id = VXC_ColineOutputSinkAddCallbackSink("host", callback, &received);
    ASSERT_GE(id, 0);
    EXPECT_EQ(VXC_ColineOutputSinkAddCallbackSink("host", callback, nullptr), id);

    VXC_WriteOutString("not routed yet", true);
    EXPECT_TRUE(received.parts.empty());
    VXC_ColineOutputSinkSetCategory(id, 1);
    VXC_WriteOutString("hello", false);
    EXPECT_TRUE(VXC_FlushStdOut());
    const std::vector<std::pair<int, std::string>> expected = {{1, "hello"}, {1, "<flush>"}};
    EXPECT_EQ(received.parts, expected);
}

TEST_F(OutputSinkExports, FlushReachesEnabledMessageSinksOnly)
{
    const int id = VXC_ColineOutputSinkAddFileSink("log", dir_.filePath("flush.log").toUtf8().constData());
    EXPECT_FALSE(VXC_FlushStdOut()); // nothing routed yet
    VXC_ColineOutputSinkSetCategory(id, 1);
    EXPECT_TRUE(VXC_FlushStdOut());
    EXPECT_EQ(VXC_ColineOutputSinkDisable(id), 1);
    EXPECT_FALSE(VXC_FlushStdOut());
    EXPECT_EQ(VXC_ColineOutputSinkEnable(id), 1);
    EXPECT_TRUE(VXC_FlushStdOut());

    VXC_EnableStdOut();
    EXPECT_TRUE(VXC_FlushStdOut());
    VXC_DisableStdOut();
}

TEST_F(OutputSinkExports, IdsThatNameNoSinkGiveZero)
{
    const int id = VXC_ColineOutputSinkAddStdOutSink("console");
    ASSERT_EQ(VXC_ColineOutputSinkDelete(id), 1);

    // A deleted id, and negative ids, which widen with their sign and so never
    // match the low 32 bits of a registered sink.
    VXC_ColineOutputSinkAddStdOutSink("other");
    for (const int unknown : {id + 1000, -1, -id, INT_MIN}) {
        SCOPED_TRACE(unknown);
        const char* name = "";
        EXPECT_EQ(VXC_ColineOutputSinkName(unknown, &name), 0);
        EXPECT_STREQ(name, "");
        EXPECT_EQ(VXC_ColineOutputSinkEnable(unknown), 0);
        EXPECT_EQ(VXC_ColineOutputSinkDisable(unknown), 0);
        EXPECT_EQ(VXC_ColineOutputSinkGetCategory(unknown), 0);
        EXPECT_EQ(VXC_ColineOutputSinkSetCategory(unknown, 1), 0);
        EXPECT_EQ(VXC_ColineOutputSinkDelete(unknown), 0);
    }
    EXPECT_EQ(VXC_ColineOutputSinkCount(), 1);
}

TEST_F(OutputSinkExports, DeletedIdIsHandedOutAgain)
{
    const int first = VXC_ColineOutputSinkAddStdOutSink("first");
    VXC_ColineOutputSinkAddStdOutSink("second");
    ASSERT_EQ(VXC_ColineOutputSinkDelete(first), 1);
    EXPECT_EQ(VXC_ColineOutputSinkEnable(first), 0);
    EXPECT_EQ(VXC_ColineOutputSinkAddStdOutSink("third"), first);
    EXPECT_EQ(VXC_ColineOutputSinkEnable(first), 1);
}

TEST_F(OutputSinkExports, NameNeedsAVariableThatIsNotNull)
{
    const int id = VXC_ColineOutputSinkAddStdOutSink("console");
    const char* name = nullptr;
    EXPECT_EQ(VXC_ColineOutputSinkName(id, &name), 0);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(VXC_ColineOutputSinkName(id, nullptr), 0);
}

} // namespace
