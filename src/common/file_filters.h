#pragma once
// File dialog filters in Qt's form ("Param files (*.Gng)", several joined by ";;", a filter with
// several patterns "Pictures (*.png *.bmp)") and the extension a saved file's name must carry so
// that the dialogs of its kind list it again.

#include <QString>
#include <QStringList>

// The extensions of every pattern "*.ext" of `filter`, in order, without their dots; patterns that
// name no single extension ("*", "*.*", "data*") give none.
QStringList filterExtensions(const QString &filter);

// `fileName` as a save dialog should hand it back: a name whose extension is one of `filter`'s
// (in any case) stays as typed; any other gets the first extension of `chosenFilter` (one of
// `filter`'s filters, the first when empty or unknown) appended, after dropping trailing dots.
// A dot in a folder name is no extension. A filter without extensions changes nothing.
QString withFilterExtension(const QString &fileName, const QString &filter, const QString &chosenFilter = {});
