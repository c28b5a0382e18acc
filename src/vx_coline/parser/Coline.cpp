#include "parser/Coline.h"

#include <QMutexLocker>

#include <utility>

namespace coline2 {

Coline* Coline::instance()
{
    static Coline engine;
    return &engine;
}

QString Coline::currentModuleName() const
{
    QMutexLocker lock(&mutex_);
    return moduleName_;
}

ParseResult Coline::execute(const QString& line, int mode, vx::io::Sink* sink)
{
    Executor executor;
    {
        QMutexLocker lock(&mutex_);
        executor = executor_;
    }
    // Run outside the lock: a line may itself run further lines.
    if (!executor) return ParseResult(ParseResult::ParsingFinished, QString());
    return executor(line, mode, sink);
}

void Coline::setExecutor(Executor executor)
{
    QMutexLocker lock(&mutex_);
    executor_ = std::move(executor);
}

} // namespace coline2
