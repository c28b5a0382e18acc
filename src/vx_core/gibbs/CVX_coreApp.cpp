#include "gibbs/CVX_coreApp.h"

#include <QCoreApplication>
#include <QThread>

CVX_coreApp& CVX_coreApp::instance()
{
    static CVX_coreApp* const app = [] {
        auto* created = new CVX_coreApp;
        // The first caller may be a worker thread that prints; the object
        // belongs to the application's thread all the same, so queued
        // receivers keep working after that worker ends.
        if (const auto* qapp = QCoreApplication::instance()) created->moveToThread(qapp->thread());
        return created;
    }();
    return *app;
}

void CVX_coreApp::setWarningCount(int count)
{
    warningCount_.store(count, std::memory_order_relaxed);
    emit warningCountChanged();
}

void CVX_coreApp::setErrorCount(int count)
{
    errorCount_.store(count, std::memory_order_relaxed);
    emit errorCountChanged();
}

void CVX_coreApp::incrementWarningCount()
{
    warningCount_.fetch_add(1, std::memory_order_relaxed);
    emit warningCountChanged();
}

void CVX_coreApp::incrementErrorCount()
{
    errorCount_.fetch_add(1, std::memory_order_relaxed);
    emit errorCountChanged();
}
