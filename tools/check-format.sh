#!/usr/bin/env bash
# Fails, naming the places, when a C++ source of the repository differs from what clang-format
# (with the repository's .clang-format) makes of it. Run clang-format -i on the files it names.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
