// Measures, in headless Chromium, how long a key takes to change the page's canvas: the
// time from the keydown event to the program's next frame drawn into the canvas
// (putImageData), and to the browser's next animation frame after it (when it shows).
// Not a test: a measurement to run by hand (the build in QZ_WEB_DIR, default build-web).
//
//   node tests/web/measure_key.mjs [KEYS]      (KEYS: how many keys, default 15)
//
// Each key is a space at a "Ready" prompt, with ?W=0 so that the next prompt comes at
// once; the prompt's clock row is drawn once a second, so a frame within 1 ms of the
// key that only changed the clock would be counted too: the key goes out just after one.
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

import { serve } from './serve.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = resolve(repo, process.env.QZ_WEB_DIR ?? 'build-web');
const keys = Number(process.argv[2] ?? 15);

function chromiumOnPath() {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(dir, 'chromium');
    if (dir && existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on PATH (apt-get install chromium)');
}

const server = await serve(webDir);
const browser = await chromium.launch({
  executablePath: chromiumOnPath(),
  args: ['--headless', '--disable-gpu', '--no-first-run'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript(() => {
    const log = { keys: [], frames: [], shown: [] };
    window.qzKeyLog = log;
    window.addEventListener('keydown', () => log.keys.push(performance.now()), true);
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      const t = performance.now();
      log.frames.push(t);
      requestAnimationFrame(() => log.shown.push([t, performance.now()]));
      return put.apply(this, args);
    };
  });
  await page.goto(`${server.url}qzpresent.html?W=0&date=2024-05-06&time=10:00:00`);
  await page.waitForFunction(() => window.qzpresent && window.qzpresent.shownStep >= 1);
  const toFrame = [];
  const toShown = [];
  for (let n = 0; n < keys; ++n) {
    const step = await page.evaluate(() => window.qzpresent.shownStep);
    await page.waitForTimeout(300);
    // Just after a frame (the clock's or the prompt's own), so that the next frame is the key's.
    await page.evaluate(() => new Promise((done) => {
      const seen = window.qzKeyLog.frames.length;
      const check = () => (window.qzKeyLog.frames.length > seen ? done() : setTimeout(check, 1));
      setTimeout(done, 1100);
      check();
    }));
    await page.keyboard.press('Space');
    await page.waitForFunction((s) => window.qzpresent.shownStep > s, step, { timeout: 10000 });
    const [down, frame, shown] = await page.evaluate(() => {
      const log = window.qzKeyLog;
      const k = log.keys.at(-1);
      const f = log.frames.find((t) => t >= k);
      const s = log.shown.find(([t]) => t === f);
      return [k, f, s ? s[1] : NaN];
    });
    toFrame.push(frame - down);
    toShown.push(shown - down);
  }
  const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  const fmt = (v) => v.map((x) => x.toFixed(1)).join(' ');
  console.log(`keydown to the canvas drawn: median ${median(toFrame).toFixed(1)} ms (${fmt(toFrame)})`);
  console.log(`keydown to the next animation frame after it: median ${median(toShown).toFixed(1)} ms (${fmt(toShown)})`);
} finally {
  await browser.close();
  await server.close();
}
