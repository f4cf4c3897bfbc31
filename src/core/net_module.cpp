#include "http_transport.h"

#include <QString>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#else
#include <dlfcn.h>
#endif

namespace sepal {

namespace {

struct Module {
    CreateHttpTransport create = nullptr;
    QString failure;
};

Module failed(const QString &why) {
    return {nullptr, QStringLiteral("The network module %1 cannot be loaded: %2")
                         .arg(QStringLiteral(SEPAL_NET_MODULE), why)};
}

// Never unloaded: the transports it made may still be releasing their connections at exit.
Module load() {
#ifdef Q_OS_WIN
    // Only from the program's own folder, never through the search path. The library stays
    // loaded after this object goes.
    QLibrary library(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(SEPAL_NET_MODULE)));
    if (!library.load()) {
        return failed(library.errorString());
    }
    const auto create =
        reinterpret_cast<CreateHttpTransport>(library.resolve(createHttpTransportName));
    if (!create) {
        return failed(library.errorString());
    }
    return {create, {}};
#else
    // Called from the program itself, so its run path finds the module: beside the build's
    // programs, in the installed program's library folder.
    void *handle = ::dlopen(SEPAL_NET_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return failed(QString::fromLocal8Bit(::dlerror()));
    }
    const auto create =
        reinterpret_cast<CreateHttpTransport>(::dlsym(handle, createHttpTransportName));
    if (!create) {
        return failed(QString::fromLocal8Bit(::dlerror()));
    }
    return {create, {}};
#endif
}

} // namespace

std::unique_ptr<HttpTransport> newHttpTransport() {
    static const Module module = load();
    if (!module.create) {
        throw NetworkError(module.failure.toStdString());
    }
    return std::unique_ptr<HttpTransport>(module.create());
}

} // namespace sepal
