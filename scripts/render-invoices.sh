#!/bin/sh
# Renders every invoice format and variant (and the print host and schedule register) to PNG and
# PDF files for a person to look at: scripts/render-invoices.sh BUILD_DIR [OUT_DIR] [ITEMS]
# The files are not committed; the same tests run without the output folder in CI.
set -eu
build=${1:?build folder}
out=${2:-$build/invoice-renders}
items=${3:-44}
cmake --build "$build" --target test_invoice_layouts test_print_host -j2
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 VELMO_INVOICE_PNG_DIR="$out" VELMO_INVOICE_ITEMS="$items"
"$build/tests/printing/test_invoice_layouts" renderPngs tamilInvoicesFit >/dev/null
"$build/tests/printing/test_print_host" previewShowsTheFormatWithoutSection scheduleRegisterPage >/dev/null
echo "Invoices written to $out"
