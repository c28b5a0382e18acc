// One command line on arbitrary bytes, run by a freshly reset engine whose
// working folder is a private scratch folder. Commands that write files
// (the exports) are not filed, so no input reaches outside that folder.
#include "fuzz_support.h"

#include "app/CVX_coreApp.h"
#include "exceptions.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "parser/Coline.h"
#include "parser/register_commands.h"

#include <QDir>

#include <cstring>
#include <vector>

namespace {

vx::io::BufferSink& output()
{
    static vx::io::BufferSink* sink = [] {
        auto* buffer = new vx::io::BufferSink("fuzz-command-line");
        buffer->setCategory(vx::io::AllCategories);
        return buffer;
    }();
    return *sink;
}

bool writesFiles(const char* nameText) { return std::strncmp(nameText, "export-", 7) == 0; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vx::fuzz::initEngine();
    static bool filed = false;
    if (!filed) {
        filed = true;
        std::vector<coline2::CommandFiling> kept;
        for (const coline2::CommandFiling& filing : coline2::commandFilings())
            if (!writesFiles(filing.nameText)) kept.push_back(filing);
        coline2::fileCommands(kept);
        QDir::setCurrent(vx::fuzz::scratchDir());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LLVMFuzzerInitialize(nullptr, nullptr);
    CVX_coreApp::instance().ResetKernel();
    coline2::Coline* engine = coline2::Coline::instance();
    engine->clearContexts();
    output().clear();
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        engine->execute(line, 0, &output(), false, false);
    } catch (const common::exc::Exception&) {
        // The error that stops a line is an answer, not a finding.
    }
    return 0;
}

std::vector<QByteArray> vxFuzzGeneratedInputs() { return {}; }
