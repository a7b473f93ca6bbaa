#!/usr/bin/env bash
# Adds one line at a time to a scratch copy of the sources and expects the file write
# check to fail on each that opens a file to write outside the whole-file writer, naming
# the file; lines that only read, or make an empty file to hold a name, must leave it
# passing. Usage: file-write-check-cases.sh <check script> <src folder>
set -u
# shellcheck source=source-cases.sh
source "$(dirname "$0")/source-cases.sh" "$@"

# file | line added to it | fails or passes
cases=(
    'labels/QueryReport.cpp|void f() { QSaveFile file(path); }|fails'
    'core/CompanyDetails.cpp|void f() { QFile f(p); f.open(QIODevice::WriteOnly); }|fails'
    'invoicing/ui/InvoiceEmail.cpp|void f() { QFile f(p); f.open(QFile::Append); }|fails'
    'purchasing/ui/POrderMail.cpp|void f() { QFile f(p); f.open(QIODeviceBase::ReadWrite); }|fails'
    'accountslink/ImportFiles.cpp|void f() { std::ofstream out(p); }|fails'
    'labels/ReportViewer.cpp|void f() { FILE *f = fopen("x", "w"); }|fails'
    'accountslink/Exports.cpp|void f() { int fd = ::open(p, O_WRONLY, 0666); }|fails'
    'accountslink/Exports.cpp|void f() { QFile f(p); f.open(QIODevice::ReadOnly); }|passes'
    'accountslink/Exports.cpp|void f() { QFile f(p); f.open(QIODevice::NewOnly ^ QIODevice::WriteOnly); f.close(); }|passes'
    'labels/QueryReport.cpp|// QSaveFile in a comment|passes'
    'core/WholeFile.cpp|void f() { int fd = ::open(p, O_WRONLY, 0666); }|passes'
    'core/WholeFileNew.cpp|void f() { int fd = ::open(p, O_WRONLY, 0666); }|passes'
    'core/CompanyDetails.cpp|void f() { int fd = ::open(p, O_CREAT, 0666); }|fails'
)
check_source_cases "${cases[@]}"

echo "$failures of ${#cases[@]} cases wrong"
[[ $failures -eq 0 ]]
