#!/usr/bin/env bash
# Compares the functions declared in the public header with the shared library's whole
# dynamic symbol table: every defined dynamic symbol, of any kind, must be a declared
# function, and every declared function must be exported.
set -eu
header=$1 lib=$2
declared=$(grep -oE '\b(VEL_[A-Za-z0-9_]+|BankAdrs)\(' "$header" | tr -d '(' | sort -u)
defined=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort -u)
if [ "$declared" != "$defined" ]; then
  echo "declared but not exported:"; comm -23 <(echo "$declared") <(echo "$defined")
  echo "exported but not declared:"; comm -13 <(echo "$declared") <(echo "$defined")
  exit 1
fi
kinds=$(nm -D --defined-only "$lib" | awk '$2 != "T" {print}')
if [ -n "$kinds" ]; then echo "exports that are not functions:"; echo "$kinds"; exit 1; fi
echo "$(echo "$declared" | wc -l) exports match the header"
