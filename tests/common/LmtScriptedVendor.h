#pragma once

#include "common/LmtLoopbackHttpServer.h"

#include <QHash>
#include <QMutex>

#include <atomic>

namespace lmttest {

// A scripted stand-in for the vendor: token and revoke endpoints for one account, a registry
// document, and package files that honour or ignore range requests and can break off a
// transfer half-way. The server answers on its own thread, so what a test changes goes through
// the setters, under a lock.
class ScriptedVendor
{
public:
    struct Package {
        QByteArray body;
        bool requiresToken = false;
        bool honoursRange = true;
        qint64 breakAfterBytes = -1; // next full answer stops after this many body bytes
    };

    QString baseUrl() const { return m_server.url(QString()).toString(); }
    QString registryUrl() const { return baseUrl() + QStringLiteral("/api/v1/tools/"); }
    void setRegistry(const QByteArray &document);
    // path as requested, e.g. "/files/tool.sh/download"
    void setPackage(const QByteArray &path, const Package &package);
    void setExpiresIn(qint64 seconds) { m_expiresIn = seconds; }
    QList<HttpRequest> requestsTo(const QByteArray &pathPrefix) const;
    void clearRequests() { m_server.clearRequests(); }

    const QByteArray email = "demo.user@lumetra-demo.example";
    const QByteArray password = "correct-horse-battery";
    const QByteArray token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJkZW1vIn0.c2lnbmF0dXJl";

private:
    HttpResponse answer(const HttpRequest &request);
    static HttpResponse answerPackage(const HttpRequest &request, Package &package);

    std::atomic<qint64> m_expiresIn { 3600 };
    QMutex m_mutex;
    QByteArray m_registry = "[]";
    QHash<QByteArray, Package> m_packages;
    // Last, so that it stops answering before the state it answers from goes.
    LoopbackHttpServer m_server { [this](const HttpRequest &request) { return answer(request); } };
};

} // namespace lmttest
