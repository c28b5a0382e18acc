#include "parser/ColineCallDisplacer.h"

#include "common/exceptions.h"
#include "io/category.h"
#include "io/print.h"
#include "parser/Coline.h"

#include <QMetaType>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>

#include <exception>
#include <utility>

namespace coline2 {

ColineCallDisplacer::ColineCallDisplacer(Coline* engine) : engine_(engine)
{
    qRegisterMetaType<QThread*>();
    connect(this, &ColineCallDisplacer::sParse, this, &ColineCallDisplacer::slParse,
            Qt::QueuedConnection);
}

ColineCallDisplacer::~ColineCallDisplacer() = default;

void ColineCallDisplacer::parse(QString input, int what)
{
    QThread* const caller = QThread::currentThread();
    if (caller == thread()) {
        emit sParse(std::move(input), what, caller);
        return;
    }
    // The lock is held from the hand-over until the wait releases it, and the
    // slot takes it before it runs the line, so its wake-up cannot be missed.
    QMutexLocker lock(&mutex_);
    const std::uint64_t ticket = ++handedOver_;
    emit sParse(std::move(input), what, caller);
    while (completed_ < ticket) finished_.wait(&mutex_);
}

void ColineCallDisplacer::slParse(QString input, int what, QThread* callingThread)
{
    const bool foreignCaller = callingThread != thread();
    if (foreignCaller) mutex_.lock();
    // Releases the caller on every path, also when printing the error fails.
    const auto release = qScopeGuard([this, foreignCaller] {
        if (!foreignCaller) return;
        ++completed_;
        finished_.wakeAll();
        mutex_.unlock();
    });
    try {
        result_ = engine_->execute(input, what, nullptr, false, false);
        if (!result_.isFinished())
            throw common::exc::GeneralException(common::exc::kNotAvailable,
                                                common::exc::kNotAvailable, result_.message);
    } catch (const std::exception& e) {
        // Any error, not only those of the common family: an exception must
        // not leave a slot, where it would end the process.
        vx::io::print(vx::io::Error, e.what(), vx::io::endl);
    } catch (...) {
        vx::io::print(vx::io::Error, "unknown exception", vx::io::endl);
    }
}

} // namespace coline2
