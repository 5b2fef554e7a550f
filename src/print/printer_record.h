#pragma once
// The process's one printer record: the printer, paper and options the user
// chose in File > Print Setup. File > Print and Print Preview start from
// it, so a choice made there holds for every later print run.

class QPrinter;
class QWidget;

// The record, made on first use and kept until the application ends.
QPrinter& SharedPrinter();

// File > Print Setup: the system's page setup dialog on the record; true
// for OK.
bool RunPrintSetup(QWidget* parent);
