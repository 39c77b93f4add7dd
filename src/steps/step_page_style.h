#pragma once
// The look the step pages share (the list program and the automatic test): framed panels on the
// window's dark face, light texts, a light table and the raised push buttons.

#include <QString>
#include <QStringList>

// `framed`: the objectNames of the panels drawn with a border; `plain`: panels inside them,
// without one.
QString stepPageStyle(const QStringList &framed, const QStringList &plain = {});
