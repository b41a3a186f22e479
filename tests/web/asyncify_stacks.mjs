// The functions on the stack whenever the page's program sleeps, over the runs a
// presenter makes: a whole pass at ?W=0 answered with Y, the title at the default speed
// with a click on "Ready", and the run-time error report without the font file. For
// tools/asyncify_functions.py, which adds their direct callers. Not a test.
//
//   node tests/web/asyncify_stacks.mjs DIR > stacks.txt
//
// DIR holds a page linked with the full -sASYNCIFY, --profiling-funcs and
// --emit-symbol-map (qzpresent.html.symbols): frames are named through that map.
import { existsSync, readFileSync } from 'node:fs';
import { delimiter, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from './serve.mjs';

const dir = resolve(process.argv[2] ?? '');
const symbols = new Map(
  readFileSync(join(dir, 'qzpresent.html.symbols'), 'utf8').split('\n').filter(Boolean)
    .map((line) => [Number(line.slice(0, line.indexOf(':'))), line.slice(line.indexOf(':') + 1)]),
);

function chromiumOnPath() {
  for (const d of (process.env.PATH ?? '').split(delimiter)) {
    if (d && existsSync(join(d, 'chromium'))) return join(d, 'chromium');
  }
  throw new Error('chromium is not on PATH');
}

const browser = await chromium.launch({ executablePath: chromiumOnPath(), args: ['--headless', '--disable-gpu'] });
const seen = new Set();
async function run(query, drive, hide = []) {
  const server = await serve(dir, { hide });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript(() => {
    Error.stackTraceLimit = Infinity;
    window.qzStacks = new Set();
    const set = window.setTimeout;
    window.setTimeout = function (...args) {
      const stack = new Error().stack;
      if (stack.includes('wasm-function[')) window.qzStacks.add(stack);
      return set.apply(this, args);
    };
  });
  await page.goto(`${server.url}qzpresent.html${query}`);
  await drive(page);
  for (const stack of await page.evaluate(() => [...window.qzStacks])) {
    for (const m of stack.matchAll(/wasm-function\[(\d+)\]/g)) seen.add(symbols.get(Number(m[1])));
  }
  await page.close();
  await server.close();
}

const step = (page, n) => page.waitForFunction((k) => window.qzpresent && window.qzpresent.shownStep >= k, n, { timeout: 120000 });
try {
  await run('?W=0', async (page) => {
    for (let n = 1; ; ++n) {
      await step(page, n);
      const kind = await page.evaluate(() => window.qzpresent.steps.at(-1).kind);
      if (process.env.QZ_VERBOSE) console.error(n, kind, Date.now());
      await page.mouse.move(300 + n, 200);
      await page.keyboard.press(kind === 'quit' ? 'y' : 'Space');
      if (kind === 'quit') break;
    }
    await page.waitForFunction(() => window.qzpresent.ended !== null, null, { timeout: 10000 });
  });
  await run('', async (page) => {
    await step(page, 1);
    await page.mouse.click(40, 784);
    await step(page, 2);
    await page.waitForTimeout(1500);
  });
  await run('', async (page) => {
    await page.waitForFunction(() => window.qzpresent && window.qzpresent.frames > 0, null, { timeout: 10000 });
    await page.waitForTimeout(500);
    await page.keyboard.press('Space');
    await page.waitForTimeout(500);
  }, ['/MNT.DAT']);
} finally {
  await browser.close();
}
for (const name of [...seen].filter(Boolean).sort()) console.log(name);
