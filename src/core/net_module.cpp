#include "http_transport.h"

#include <QFile>
#include <QString>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#else
#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

#include <vector>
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

#ifndef Q_OS_WIN
// The folders where the dynamic loader looks for the program's own libraries, in its order: its
// run path ($ORIGIN expanded), then the system's. Asked of the loader rather than left to a
// plain dlopen, which searches the run path of whoever calls it: a sanitizer's library, when
// that intercepts dlopen.
QStringList libraryFolders() {
    void *program = ::dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (!program)
        return {};
    if (::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) {
        ::dlclose(program);
        return {};
    }
    std::vector<Dl_serinfo> buffer(size.dls_size / sizeof(Dl_serinfo) + 1);
    Dl_serinfo *info = buffer.data();
    info->dls_size = size.dls_size;
    info->dls_cnt = size.dls_cnt;
    QStringList folders;
    if (::dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
        for (unsigned int i = 0; i < info->dls_cnt; ++i) {
            const QString folder = QFile::decodeName(info->dls_serpath[i].dls_name);
            if (!folder.isEmpty())
                folders.append(folder);
        }
    }
    ::dlclose(program);
    return folders;
}
#endif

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
    for (const QString &folder : libraryFolders()) {
        const QString path = folder + QStringLiteral("/" SEPAL_NET_MODULE);
        if (!QFileInfo::exists(path))
            continue;
        void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return failed(QString::fromLocal8Bit(::dlerror()));
        const auto create =
            reinterpret_cast<CreateHttpTransport>(::dlsym(handle, createHttpTransportName));
        if (!create)
            return failed(QString::fromLocal8Bit(::dlerror()));
        return {create, {}};
    }
    return failed(QStringLiteral("it is in none of the program's library folders"));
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
