#include "ChatLog.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

qsizetype ChatLog::append(const QString& line)
{
    qsizetype cut = 0;
    if (text_.size() > cap_) {
        cut = text_.size() - cap_;
        text_.remove(0, cut);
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
