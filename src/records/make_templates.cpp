// Writes the empty record databases the program copies on first use of a database name:
//     loadmon_templates FOLDER
// makes FOLDER/testdb.dll (and every other table's template), replacing older ones.

#include "records/data_module.h"
#include "records/record_tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: loadmon_templates FOLDER\n";
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    int status = 0;
    for (const records::Table *table : records::allTables()) {
        const QString path = folder.filePath(table->templateFile);
        QString error;
        if (!TDataModule1::writeTemplate(path, *table, &error)) {
            err << path << ": " << error << '\n';
            status = 1;
        }
    }
    return status;
}
