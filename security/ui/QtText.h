#pragma once
// Conversions between the core's UTF-8 texts and Qt strings.

#include <QString>

#include <string>

inline QString ToQt(const std::string &text) { return QString::fromStdString(text); }
inline std::string FromQt(const QString &text) { return text.toStdString(); }
