#include "ThreadPool.h"

namespace {
constexpr int kMaxThreads = 128;
}

ThreadPool::ThreadPool() : QThreadPool(nullptr)
{
    setMaxThreadCount(kMaxThreads);
}

ThreadPool::~ThreadPool() = default;

ThreadPool& ThreadPool::instance()
{
    static ThreadPool pool;
    return pool;
}
