#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace lmttest {

// One request as the fake vendor saw it.
struct SeenRequest {
    QByteArray method;
    QByteArray path; // with query
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// A scripted stand-in for the vendor on 127.0.0.1: token and revoke endpoints for one
// account, a registry document, and package files that honour or ignore range requests and
// can break off a transfer half-way. Every request is recorded.
class ScriptedVendor : public QObject
{
    Q_OBJECT
public:
    struct Package {
        QByteArray body;
        bool requiresToken = false;
        bool honoursRange = true;
        qint64 breakAfterBytes = -1; // next full answer stops after this many body bytes
    };

    ScriptedVendor();

    QString baseUrl() const;
    QString registryUrl() const { return baseUrl() + QStringLiteral("/api/v1/tools/"); }

    QByteArray email = "demo.user@lumetra-demo.example";
    QByteArray password = "correct-horse-battery";
    QByteArray token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJkZW1vIn0.c2lnbmF0dXJl";
    qint64 expiresIn = 3600;
    QByteArray registry = "[]";
    QHash<QByteArray, Package> packages; // by path, e.g. "/files/tool.sh/download"

    QList<SeenRequest> requests;
    QList<SeenRequest> requestsTo(const QByteArray &pathPrefix) const;

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        qint64 breakAfter = -1;
    };

    void onReadyRead(QTcpSocket *socket);
    Answer answer(const SeenRequest &request);
    Answer answerPackage(const SeenRequest &request, Package &package);
    static void send(QTcpSocket *socket, const Answer &answer);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace lmttest
