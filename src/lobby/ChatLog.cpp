#include "ChatLog.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

bool ChatLog::append(const QString& line)
{
    bool cut = false;
    if (text_.size() > cap_) {
        text_ = text_.right(cap_);
        cut = true;
    }
    text_ += line;
    text_ += QStringLiteral("\r\n");
    return cut;
}

QString chatTimeStamp()
{
    // The locale's long time format, less any time-zone name Qt adds to it.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}
