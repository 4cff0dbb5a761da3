/*
 * Holds one process-wide country code string, empty until first set.
 */
#include "CountryCode.h"

QString& countryCode()
{
    static QString code;
    return code;
}
