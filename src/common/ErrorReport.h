#pragma once
#include "AppError.h"

#include <QString>

// How an error trap words the error after the text that says what failed: event handlers give
// its description, timer handlers its number, a blank and its description.
enum class ErrorWording { Description, NumberAndDescription };

// Where a trap's report goes: the chat view and the lobby's report nick, or (start-up, before
// there is a lobby) the chat view only.
enum class ErrorReach { ChatAndLobby, ChatOnly };

// "Error writing to registry: disk full", "error clearing old games: 13 Type mismatch".
QString errorReportText(const QString& whatFailed, const AppError& error,
                        ErrorWording wording = ErrorWording::Description);
