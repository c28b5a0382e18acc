#pragma once

#include "parser/ParseResult.h"

#include <QMutex>
#include <QString>

#include <functional>

namespace vx::io {
class Sink;
}

namespace coline2 {

// The process-wide command-language engine. Until the grammar exists it runs
// lines through an executor that can be replaced; the default one runs
// nothing and reports every line as taken.
class Coline
{
public:
    using Executor = std::function<ParseResult(const QString& line, int mode, vx::io::Sink* sink)>;

    // Built on first use; never null.
    static Coline* instance();

    Coline(const Coline&) = delete;
    Coline& operator=(const Coline&) = delete;

    QString currentModuleName() const;

    // Runs one line on the calling thread. Errors of the common exception
    // family thrown by the executor pass through.
    ParseResult execute(const QString& line, int mode, vx::io::Sink* sink);

    // An empty executor restores the default one.
    void setExecutor(Executor executor);

private:
    Coline() = default;

    mutable QMutex mutex_;
    QString moduleName_ = QStringLiteral("core");
    Executor executor_;
};

} // namespace coline2
