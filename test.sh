#!/usr/bin/env bash
# Sets up and builds as run.sh does, then runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
QZ_WITH_TEST_TOOLS=1 tools/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
