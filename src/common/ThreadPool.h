#pragma once

#include <QThreadPool>

// The engine's own pool of worker threads, at most 128 of them.
class ThreadPool : public QThreadPool
{
public:
    // The one pool, made on first use and destroyed at process exit after
    // its tasks have finished.
    static ThreadPool& instance();

    ~ThreadPool() override;

private:
    ThreadPool();
};
