#pragma once

#include <QString>
#include <QUrl>

// The sign-in token on the lobby's web page URLs, and what of a page reaches
// the log. A token goes only to an https page, as the query item "token"
// (replacing one the URL has), percent-encoded so that the page reads "+",
// "&" and "=" as they are; no log line shows it.
namespace WebPageToken {

// The URL with the item token=<token>; an invalid QUrl when `url` is no
// https URL with a host (nothing must open then).
QUrl withToken(const QString &url, const QString &token);
// True for an https URL with a host.
bool isHttpsPage(const QString &url);
// The URL text with the value of every "token" item replaced by the mask.
QString forLog(const QString &url);
// A page's log text as one line: CR and LF become spaces, at most 2000
// characters, so that a page cannot forge log lines.
QString pageLogLine(const QString &text);

} // namespace WebPageToken
