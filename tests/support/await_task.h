#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace sepal::test {

// Runs a task to its end like QCoro::waitFor, but a failure is rethrown here instead of leaving
// the nested event loop running for ever.
template <typename T> T awaitTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto run = [&error](QCoro::Task<T> inner) -> QCoro::Task<> {
            try {
                co_await inner;
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(run(std::move(task)));
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> result;
        auto run = [&error, &result](QCoro::Task<T> inner) -> QCoro::Task<> {
            try {
                result.emplace(co_await inner);
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(run(std::move(task)));
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*result);
    }
}

} // namespace sepal::test
