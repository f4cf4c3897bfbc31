#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace sepal {

namespace detail {

// What a pool thread hands back: QFuture gives results out by copy, so a move-only value travels
// in a shared_ptr, and an exception as itself (QtConcurrent alone would wrap it in
// QUnhandledException).
template <typename R> struct WorkerOutcome {
    std::shared_ptr<R> value;
    std::exception_ptr error;
};
template <> struct WorkerOutcome<void> { std::exception_ptr error; };

// Frees what the crypto library keeps per thread (its error queue, random generators). Pool
// threads can outlive the program's last use of them, and that state would never be freed.
void releaseCryptoThreadState();

template <typename F, typename R = std::invoke_result_t<F &>>
QFuture<WorkerOutcome<R>> startOnWorker(F work) {
    return QtConcurrent::run([work = std::move(work)]() mutable -> WorkerOutcome<R> {
        struct Release {
            ~Release() { releaseCryptoThreadState(); }
        } release;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                return {};
            } else {
                return {std::make_shared<R>(work()), {}};
            }
        } catch (...) {
            if constexpr (std::is_void_v<R>)
                return {std::current_exception()};
            else
                return {{}, std::current_exception()};
        }
    });
}

template <typename R> QCoro::Task<R> awaitWorker(QFuture<WorkerOutcome<R>> future) {
    WorkerOutcome<R> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome.value);
}

} // namespace detail

// Runs `work` on a pool thread at once; the awaiting coroutine resumes on its own thread with the
// result or the exception that `work` threw. In a coroutine, name a capturing lambda before
// `co_await runOnWorker(...)`: g++ 12 destroys the captures of a lambda written inside a co_await
// expression twice.
template <typename F, typename R = std::invoke_result_t<F &>> QCoro::Task<R> runOnWorker(F work) {
    return detail::awaitWorker<R>(detail::startOnWorker(std::move(work)));
}

} // namespace sepal
