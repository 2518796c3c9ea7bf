#pragma once

#include <QString>

namespace zendrel::lmt::shared_toolkit {

// The text with the password taken out of every URL in it, for the log and for messages:
// "downloadOnly a:1 https://jo:secret@host/api" becomes "downloadOnly a:1 https://jo@host/api",
// the form QUrl::toDisplayString() gives a single URL. Meant for texts that merely contain
// URLs, such as command lines and the output of child programs; a QUrl on its own is logged
// with toDisplayString().
QString withoutUrlPasswords(const QString &text);

} // namespace zendrel::lmt::shared_toolkit
