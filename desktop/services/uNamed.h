// A new widget with its object name, by which the language files and the tests find it.
#pragma once

#include <QString>

template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
