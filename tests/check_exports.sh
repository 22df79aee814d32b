#!/usr/bin/env bash
# Compares the functions declared in the public header with the dynamic symbols the
# shared library defines. Both lists must be identical.
set -eu
header=$1 lib=$2
declared=$(grep -oE '\b(VEL_[A-Za-z0-9_]+|BankAdrs)\(' "$header" | tr -d '(' | sort -u)
exported=$(nm -D --defined-only "$lib" | awk '$2 == "T" {print $3}' |
           grep -E '^(VEL_|BankAdrs$)' | sort -u)
if [ "$declared" != "$exported" ]; then
  echo "declared but not exported:"; comm -23 <(echo "$declared") <(echo "$exported")
  echo "exported but not declared:"; comm -13 <(echo "$declared") <(echo "$exported")
  exit 1
fi
others=$(nm -D --defined-only "$lib" | awk '$2 == "T" {print $3}' |
         grep -vE '^(VEL_|BankAdrs$|_init$|_fini$)' || true)
if [ -n "$others" ]; then echo "unexpected exports:"; echo "$others"; exit 1; fi
echo "$(echo "$declared" | wc -l) exports match the header"
