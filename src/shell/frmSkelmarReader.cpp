// Received data: the lobby socket's bytes cut into lines, each handed to the dispatcher.
#include "frmSkelmar.h"

#include "games/PingService.h"

#include "lobby/UserListModel.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScopeGuard>

namespace {
// Bytes taken from the socket at a time: the lines of one piece are dispatched before the
// next piece is read, so what waits in the reader stays small however much has arrived.
constexpr qint64 kReadPiece = 64 * 1024;

QString cutLineNotice()
{
    return QStringLiteral("A line from the Skelmar server was longer than %1 characters; its end was dropped.")
        .arg(LineReader::MaxLineLength);
}
} // namespace

void frmSkelmar::wireLobbyIntake()
{
    connect(sockIRC, &QIODevice::readyRead, &lobbyIntakeContext_, [this] { sockIRC_DataArrival(); });
    // Once the program has closed the connection (Disconnect, also from inside a line), what
    // was received on it and not yet handled belongs to nobody: it must neither be dispatched
    // nor be joined to the first line of the next connection.
    connect(sockIRC, &QIODevice::aboutToClose, &lobbyIntakeContext_, [this] { forgetReceivedLines(); });
    users_ = new UserListModel(this);
    users_->setObjectName(QStringLiteral("userList"));
    lstUsers->setModel(users_);
    lstUsers->setUniformItemSizes(true); // thousands of users: no per-row size checks
    lstUsers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(users_, &UserListModel::countChanged, lblCount, [this](int count) { lblCount->setText(playerCountText(count)); });
    wireChatInput();
}

void frmSkelmar::forgetReceivedLines()
{
    ++lobbyCloses_;
    lobbyReader_.clear();
    lobbyLines_.clear();
}

void frmSkelmar::sockIRC_DataArrival()
{
    // A handler that waits in a nested event loop (a message box) lets this event come again;
    // the loop below is still running and reads the new bytes in order when it gets back.
    if (readingLobby_)
        return;
    readingLobby_ = true;
    const auto done = qScopeGuard([this] { readingLobby_ = false; });

    try {
        const quint64 closes = lobbyCloses_;
        while (lobbyCloses_ == closes && sockIRC->bytesAvailable() > 0) {
            lobbyReader_.append(sockIRC->read(kReadPiece));
            while (lobbyCloses_ == closes && lobbyReader_.hasLine()) {
                const LineReader::Line line = lobbyReader_.takeLine();
                if (line.cut)
                    displaychat(cutLineNotice());
                lineBuffer = line.text;
                processCommand();
                lineBuffer.clear();
            }
        }
    } catch (const AppError& e) {
        reportError(QStringLiteral("error during data arrival: %1 %2").arg(e.number()).arg(e.description()));
    }
}
