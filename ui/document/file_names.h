#pragma once
// File names from Qt's strings to the layers below, which take a name as
// UTF-8 text (platform/files.h) or as a std::filesystem::path. On Windows
// the path is made from the wide string, so that every name the file dialog
// gives opens; elsewhere from the name's bytes on disk.

#include <QFile>
#include <QString>
#include <filesystem>
#include <string>

namespace tessaline {

// The name as the layers below take it in a std::string.
inline std::string NativeFileName(const QString& name) {
#if defined(_WIN32)
  return name.toUtf8().toStdString();
#else
  return QFile::encodeName(name).toStdString();
#endif
}

inline std::filesystem::path NativeFilePath(const QString& name) {
#if defined(_WIN32)
  return std::filesystem::path(name.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

}  // namespace tessaline
