// What the page's browser tests share: the built page and the native build's dumps,
// headless Chromium, the canvas as shown with its scale undone, and the comparison of
// a screen with its dump.
//
// QZ_WEB_DIR: the built page (default build-web); QZ_NATIVE: the native qzpresent that
// makes the reference dumps (default build/src/qzpresent); QZ_WEB_TEST_SAVE: a folder
// where a screen that differs from its dump is written (as PPM) for a look.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { delimiter, dirname, join, resolve } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { decodePng } from './png.mjs';
import { serve } from './serve.mjs';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = resolve(repo, process.env.QZ_WEB_DIR ?? 'build-web');
export const nativeExe = resolve(repo, process.env.QZ_NATIVE ?? 'build/src/qzpresent');

export const kDate = '2024-05-06';
export const kTime = '10:00:00';
export const kWidth = 640;
export const kHeight = 400;
export const kClockRowTop = 384; // row 25: the prompts and their clock, which runs on
export const kScale = 2; // the viewport holds the picture at exactly twice its size

export function chromiumOnPath() {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(dir, 'chromium');
    if (dir && existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on PATH (apt-get install chromium)');
}

// Headless Chromium and a scratch folder, checked to have what the tests need.
export async function openBrowser() {
  for (const file of ['qzpresent.html', 'qzpresent.js', 'qzpresent.wasm', 'MNT.DAT']) {
    assert.ok(existsSync(join(webDir, file)), `${file} is missing in ${webDir}: build the page first`);
  }
  assert.ok(existsSync(nativeExe), `${nativeExe} is missing: build the native program first`);
  const scratch = mkdtempSync(join(tmpdir(), 'qz-web-test-'));
  const browser = await chromium.launch({
    executablePath: chromiumOnPath(),
    args: ['--headless', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  return {
    browser,
    scratch,
    close: async () => {
      await browser.close();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// A page of its own context and server in `browser`: the folder `root` (the built page)
// served, `path` with `query` opened; `prepare` sees the context before the page is
// made. `use` gets the page, its context and server, and the problems the page reports.
export async function withPage(browser, query, use,
  { hasTouch = false, path = 'qzpresent.html', root = webDir, prepare = null } = {}) {
  const server = await serve(root);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, hasTouch });
  try {
    if (prepare) await prepare(context);
    const page = await context.newPage();
    const problems = watchProblems(page);
    await page.goto(`${server.url}${path}${query}`);
    await use({ page, context, server, problems });
  } finally {
    await context.close();
    await server.close();
  }
}

// The native build, headless, over one self-advancing pass into `dir`.
export function runNative(dir, { env = {}, programArgs = [], hostArgs = [] } = {}) {
  const run = spawnSync(
    nativeExe,
    ['--headless', '--autoplay=0', '--passes=1', `--date=${kDate}`, `--time=${kTime}`, ...hostArgs,
      ...programArgs],
    { env: { ...process.env, DAT: join(repo, 'assets'), TZ: 'UTC', ...env }, encoding: 'utf8' },
  );
  assert.equal(run.status, 0, `native run failed: ${run.stderr}`);
}

// The native build's dumps of one self-advancing pass: NNNN.png for every step.
export function nativeDumps(scratch, name, options = {}) {
  const dir = join(scratch, name);
  runNative(dir, { ...options, hostArgs: [`--dump=${dir}`] });
  const steps = readdirSync(dir).filter((f) => f.endsWith('.png')).sort();
  return steps.map((f) => decodePng(readFileSync(join(dir, f))));
}

// The canvas as the page shows it, with the scale undone: each picture pixel must be a
// uniform 2 x 2 block (pixelated scaling), whose colour is taken. The page's control bar,
// which a move or a touch brings over the picture for a while, is left out unless
// `withBar`.
export async function shownPicture(page, { withBar = false } = {}) {
  const shot = decodePng(await (withBar ? screenshot(page) : screenshotWithoutBar(page)));
  assert.equal(shot.width, kWidth * kScale);
  assert.equal(shot.height, kHeight * kScale);
  const rgb = Buffer.alloc(kWidth * kHeight * 3);
  let blurred = 0;
  for (let y = 0; y < kHeight; ++y) {
    for (let x = 0; x < kWidth; ++x) {
      const at = (sx, sy) => ((y * kScale + sy) * shot.width + x * kScale + sx) * 3;
      const first = at(0, 0);
      for (const [sx, sy] of [[1, 0], [0, 1], [1, 1]]) {
        if (shot.rgb.compare(shot.rgb, first, first + 3, at(sx, sy), at(sx, sy) + 3) !== 0) ++blurred;
      }
      shot.rgb.copy(rgb, (y * kWidth + x) * 3, first, first + 3);
    }
  }
  assert.equal(blurred, 0, 'the picture is scaled with smoothing, not pixel for pixel');
  return { width: kWidth, height: kHeight, rgb };
}

async function screenshot(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return page.locator('#screen').screenshot();
}

// (The screenshot's own `style` option is kept by later screenshots of the page.)
export async function screenshotWithoutBar(page) {
  const bar = (visibility) => page.evaluate((v) => {
    const element = document.getElementById('bar');
    if (element) element.style.visibility = v;
  }, visibility);
  await bar('hidden');
  try {
    return await screenshot(page);
  } finally {
    await bar('');
  }
}

function savePicture(name, picture) {
  const dir = process.env.QZ_WEB_TEST_SAVE;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  const header = Buffer.from(`P6\n${picture.width} ${picture.height}\n255\n`, 'latin1');
  writeFileSync(join(dir, `${name}.ppm`), Buffer.concat([header, picture.rgb]));
}

// Pixels that differ above row 25, with the first of them for the message.
export function differences(shown, dump, name = 'screen') {
  let count = 0;
  let first = null;
  for (let i = 0; i < kWidth * kClockRowTop; ++i) {
    if (shown.rgb.compare(dump.rgb, i * 3, i * 3 + 3, i * 3, i * 3 + 3) === 0) continue;
    if (count++ === 0) {
      const hex = (img) => img.rgb.subarray(i * 3, i * 3 + 3).toString('hex');
      first = `(${i % kWidth}, ${Math.floor(i / kWidth)}) shows ${hex(shown)}, the dump ${hex(dump)}`;
    }
  }
  if (count > 0) {
    savePicture(`${name}-shown`, shown);
    savePicture(`${name}-dump`, dump);
  }
  return count === 0 ? '' : `${count} pixels differ, first at ${first}`;
}

export async function waitForStep(page, step, timeout = 20000) {
  await page.waitForFunction((n) => window.qzpresent && window.qzpresent.shownStep >= n, step,
    { timeout });
  return page.evaluate(() => window.qzpresent.steps.at(-1));
}

// Everything the page printed as an error, failed to load, or threw.
export function watchProblems(page) {
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  return problems;
}

// A finger through the browser's own touch input. Points are [x, y], in CSS pixels of the
// page times `scale` (kScale: picture pixels of a page at twice the picture's size).
export function finger(page, context, scale = 1) {
  const session = context.newCDPSession(page);
  const point = ([x, y]) => ({ x: x * scale, y: y * scale });
  const send = async (type, points) =>
    (await session).send('Input.dispatchTouchEvent', { type, touchPoints: points.map(point) });
  return {
    async swipe(from, to) {
      await send('touchStart', [from]);
      for (let i = 1; i <= 5; ++i) {
        await send('touchMove', [[from[0] + ((to[0] - from[0]) * i) / 5, from[1] + ((to[1] - from[1]) * i) / 5]]);
      }
      await send('touchEnd', []);
    },
    async tap(...points) {
      await send('touchStart', points);
      await send('touchEnd', []);
    },
    async press(at, ms) {
      await send('touchStart', [at]);
      await page.waitForTimeout(ms);
      await send('touchEnd', []);
    },
    // Less than a swipe: it moves nothing.
    async nudge([x, y]) {
      await send('touchStart', [[x, y]]);
      await send('touchMove', [[x + 20 / scale, y]]);
      await send('touchEnd', []);
    },
    async tapOn(locator) {
      const box = await locator.boundingBox();
      await this.tap([(box.x + box.width / 2) / scale, (box.y + box.height / 2) / scale]);
    },
  };
}
