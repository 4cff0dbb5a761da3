/*
 * Builds an error trap's report text by appending to what failed either the error's description,
 * or its number, a blank and the description.
 */
#include "ErrorReport.h"

QString errorReportText(const QString& whatFailed, const AppError& error, ErrorWording wording)
{
    switch (wording) {
    case ErrorWording::Description: return whatFailed + error.description();
    case ErrorWording::NumberAndDescription:
        return whatFailed + QString::number(error.number()) + u' ' + error.description();
    }
    return whatFailed + error.description();
}
