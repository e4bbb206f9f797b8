/*
 * Keeps fixture files in a temporary folder that is deleted with the object, so the paths it hands
 * out are good only while it lives.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A scratch folder with small helpers for writing and reading fixture files.
struct Scratch {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + '/' + name; }
    QString folder() const { return dir.path() + '/'; }
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString p = path(name);
        // Names may contain subfolders, which QFile does not create.
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};
