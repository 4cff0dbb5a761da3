#pragma once
// Bootstrap reply fields as the bootstrap server writes them: every character one code higher,
// which the program undoes when it reads the reply.
#include <QByteArray>

inline QByteArray scrambled(const QByteArray& plain)
{
    QByteArray out = plain;
    for (char& c : out)
        c = char(static_cast<unsigned char>(c) + 1);
    return out;
}
