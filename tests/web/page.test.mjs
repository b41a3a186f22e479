// The page in headless Chromium, as a presenter uses it: served from a local server,
// every screen compared with the native headless build's dump of the same step
// (fixture.mjs: the settings and the shared helpers).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  differences, kDate, kScale, kTime, nativeDumps as dumpsInto, openBrowser, repo, runNative,
  shownPicture, waitForStep, watchProblems, webDir,
} from './fixture.mjs';
import { serve } from './serve.mjs';

// The title's curtain wipe at the default speed: 320 waits of 4 ms on the machine.
const kWipeSeconds = 1.28;

const nativeDumps = (name, options) => dumpsInto(scratch, name, options);

// From the title's answer to the next prompt on the native timeline (its dump
// clocks): the curtain wipe and what does not depend on the delay factor.
function nativeSecondsToSecondPrompt(factor) {
  const dir = join(scratch, `clocks-${factor}`);
  runNative(dir, { hostArgs: [`--dump=${dir}`], programArgs: ['/W', String(factor)] });
  const clock = (n) => JSON.parse(readFileSync(join(dir, `000${n}.json`), 'utf8')).clock;
  return clock(2) - clock(1);
}

let opened;
let scratch;
let browser;

before(async () => {
  opened = await openBrowser();
  ({ scratch, browser } = opened);
});

after(async () => {
  await opened?.close();
});

describe('the page at the default speed', () => {
  let server, context, page, problems, dumps;

  before(async () => {
    dumps = nativeDumps('default');
    server = await serve(webDir);
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    problems = watchProblems(page);
  });
  after(async () => {
    await context?.close();
    await server?.close();
  });

  test('loads and shows the title as the native build does', async () => {
    await page.goto(`${server.url}qzpresent.html?date=${kDate}&time=${kTime}`);
    const step = await waitForStep(page, 1);
    assert.equal(step.kind, 'pause');
    assert.equal(await page.title(), 'QZ観光案内システム');
    assert.equal(differences(await shownPicture(page), dumps[0]), '');
  });

  test('the space key advances, after the curtain wipe has taken its time', async () => {
    const before = await page.evaluate(() => window.qzpresent.steps.at(-1).busyWaited);
    const pressed = Date.now();
    await page.keyboard.press('Space');
    const step = await waitForStep(page, 2);
    const seconds = (Date.now() - pressed) / 1000;
    assert.ok(step.busyWaited - before >= kWipeSeconds - 1e-6, `the wipe asked for ${step.busyWaited - before} s`);
    // A busy machine only makes it longer.
    assert.ok(seconds >= kWipeSeconds * 0.9, `the wipe took only ${seconds} s: its waits did not wait`);
    assert.equal(differences(await shownPicture(page), dumps[1]), '');
    // The answer's beep went to Web Audio, started by the key: the program's own wave at
    // the default volume's level, as the window and the WAV play it (-26 dBFS peak).
    await page.waitForFunction(() => window.qzpresent.notes >= 1, null, { timeout: 5000 });
    const beep = await page.evaluate(() => window.qzpresent.lastNote);
    assert.ok(Math.abs(20 * Math.log10(beep.peak) - -26.02) < 0.05, `the beep peaks at ${beep.peak}`);
    assert.ok(Math.abs(beep.seconds - 0.1) < 2 / beep.rate, `the beep lasts ${beep.seconds} s`);
  });

  test('a click on "Ready" advances', async () => {
    // "Ready" takes columns 1-5 of row 25: graphics x 0-39, y 384-399.
    await page.mouse.click(20 * kScale, 392 * kScale);
    await waitForStep(page, 3);
    assert.equal(differences(await shownPicture(page), dumps[2]), '');
  });

  test('a click elsewhere moves forward; a double click moves once and goes fullscreen', async () => {
    await page.mouse.click(320 * kScale, 200 * kScale);
    await waitForStep(page, 4);
    assert.equal(differences(await shownPicture(page), dumps[3]), '');
    await page.waitForTimeout(600); // no double click with the click before
    await page.mouse.dblclick(320 * kScale, 200 * kScale);
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
    await waitForStep(page, 5);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.qzpresent.steps.length), 5);
    assert.equal(differences(await shownPicture(page), dumps[4]), '');
  });

  test('printed no error and loaded every file', () => {
    assert.deepEqual(problems, []);
  });
});

// The wipe's pace is the slope of a line through the moments each column of row 200
// was first drawn black (the page's own frames, as it puts them on the canvas), so
// that the spacing of animation frames does not count. The left curtain draws the
// even columns 0, 2, ... and the right one the odd columns 639, 637, ..., a step each.
describe('the curtain wipe keeps the timeline\'s pace', () => {
  const kSteps = 320;
  let perStepAndUnit;

  before(() => {
    perStepAndUnit = (nativeSecondsToSecondPrompt(40) - nativeSecondsToSecondPrompt(10)) / (30 * kSteps);
    assert.ok(perStepAndUnit > 0);
  });

  for (const factor of [10, 40]) {
    test(`at /W ${factor}`, async () => {
      const server = await serve(webDir);
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
      try {
        await context.addInitScript(() => {
          const put = CanvasRenderingContext2D.prototype.putImageData;
          CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
            const wipe = window.qzWipe;
            if (wipe && image.width === 640 && image.height === 400) {
              const t = performance.now() / 1000;
              const black = (c) => {
                const i = (200 * 640 + c) * 4;
                return image.data[i] === 0 && image.data[i + 1] === 0 && image.data[i + 2] === 0;
              };
              if (wipe.title === null) {
                wipe.title = Array.from({ length: 640 }, (_, c) => black(c));
              } else {
                for (let c = 0; c < 640; ++c)
                  if (!wipe.title[c] && wipe.seen[c] === null && black(c)) wipe.seen[c] = t;
              }
            }
            return put.call(this, image, ...rest);
          };
        });
        const page = await context.newPage();
        const problems = watchProblems(page);
        await page.goto(`${server.url}qzpresent.html?W=${factor}&date=${kDate}&time=${kTime}`);
        await waitForStep(page, 1, 60000);
        // The title as it stands: the next frame the page puts is taken as it.
        await page.evaluate(() => {
          window.qzWipe = { title: null, seen: new Array(640).fill(null) };
        });
        await page.waitForFunction(() => window.qzWipe.title !== null, null, { timeout: 5000 });
        await page.keyboard.press('Space');
        await waitForStep(page, 2, 60000);
        const { title, seen } = await page.evaluate(() => window.qzWipe);
        const timeline = (kSteps - 1) * perStepAndUnit * factor;
        let n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, first = Infinity, last = -Infinity;
        for (let c = 0; c < 640; ++c) {
          if (title[c]) continue;
          assert.notEqual(seen[c], null, `column ${c} never turned black`);
          const step = c % 2 === 0 ? c / 2 : (639 - c) / 2;
          n += 1;
          sx += step;
          sy += seen[c];
          sxx += step * step;
          sxy += step * seen[c];
          first = Math.min(first, seen[c]);
          last = Math.max(last, seen[c]);
        }
        assert.ok(n > 320, 'the title\'s row is mostly black');
        const measured = ((n * sxy - sx * sy) / (n * sxx - sx * sx)) * (kSteps - 1);
        console.log(`curtain wipe at /W ${factor}: ${measured.toFixed(3)} s in the page ` +
          `(${(last - first).toFixed(3)} s from the first changed frame to the last), ` +
          `${timeline.toFixed(3)} s on the timeline`);
        assert.ok(Math.abs(measured - timeline) <= 0.03 * timeline,
          `the wipe took ${measured} s against the timeline's ${timeline} s`);
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
        await server.close();
      }
    });
  }
});

describe('the page in a folder, with ?W=0&NECCOLOR=1', () => {
  let server, context, page, problems, dumps;

  before(async () => {
    dumps = nativeDumps('nec-w0', { env: { NECCOLOR: '1' }, programArgs: ['/W', '0'] });
    server = await serve(webDir, { prefix: '/qz/' });
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    problems = watchProblems(page);
  });
  after(async () => {
    await context?.close();
    await server?.close();
  });

  test('runs a whole pass screen for screen as the native build, and ends at Y', async () => {
    await page.goto(`${server.url}qzpresent.html?W=0&NECCOLOR=1&date=${kDate}&time=${kTime}`);
    for (let n = 1; n <= dumps.length; ++n) {
      const step = await waitForStep(page, n);
      if (n === 1) assert.ok(server.log.includes('/qz/MNT.DAT'), 'the font file comes from beside the page');
      assert.equal(differences(await shownPicture(page), dumps[n - 1], `step-${n}`), '', `step ${n}`);
      await page.keyboard.press(step.kind === 'quit' ? 'y' : 'Space');
      if (n === 1) {
        // By what the program asked for rather than how long it took, which a busy
        // machine stretches.
        const waited = (await waitForStep(page, 2)).busyWaited - step.busyWaited;
        assert.equal(waited, 0, `/W 0 still waited ${waited} s in the wipe`);
      }
    }
    await page.waitForFunction(() => window.qzpresent.ended !== null, null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.qzpresent.ended), 0);
    assert.ok(await page.locator('#ended').isVisible());
    assert.equal((await page.evaluate(() => window.qzpresent.steps.at(-1))).kind, 'quit');
    assert.deepEqual(problems, []);
  });
});

// Asyncify instruments only the functions of this list: one that is no longer in the
// program (renamed, removed) fails the link, and this shows which.
test('every function of the Asyncify list is in the page', () => {
  const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  const symbols = new Set(readFileSync(join(webDir, 'qzpresent.html.symbols'), 'utf8').split('\n')
    .filter(Boolean).map((line) => unescape(line.slice(line.indexOf(':') + 1))));
  const listed = readFileSync(join(repo, 'src/frontends/web/asyncify_functions.txt'), 'utf8')
    .split('\n').filter(Boolean);
  assert.ok(listed.includes('qz::frontends::LiveHost::advance(double, bool)'), 'the host\'s wait is listed');
  assert.deepEqual(listed.filter((name) => !symbols.has(name)), []);
});

test('without MNT.DAT beside it, the page shows the run-time error report', async () => {
  const server = await serve(webDir, { hide: ['/MNT.DAT'] });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await context.newPage();
    const printed = [];
    page.on('console', (m) => printed.push(m.text()));
    await page.goto(`${server.url}qzpresent.html`);
    const step = await waitForStep(page, 1);
    assert.equal(step.kind, 'error');
    const report = printed.join('\n');
    assert.match(report, /ファイルが見つかりません\(ERR=53\)/);
    assert.match(report, /LoadFontFile: OPEN \/MNT\.DAT/);
  } finally {
    await context.close();
    await server.close();
  }
});

// The presenter's keys: moves by replay, a step number, the blank screen, the key help,
// the overview, held keys, and the kiosk lock. A step reached by a move is marked with
// the next running number and its place in the pass.
describe("the presenter's keys on the page", () => {
  let server, context, page, problems, dumps;

  // Waits for the `count`-th step to begin and checks it is the pass's step `passStep`.
  async function reached(count, passStep) {
    await waitForStep(page, count);
    const steps = await page.evaluate(() => window.qzpresent.steps);
    assert.equal(steps.length, count, 'one step begun, no more');
    assert.equal(steps.at(-1).passStep, passStep);
    assert.equal(differences(await shownPicture(page), dumps[passStep - 1], `pass-step-${passStep}`), '');
  }

  before(async () => {
    dumps = nativeDumps('presenter', { programArgs: ['/W', '0'] });
    server = await serve(webDir);
    context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    problems = watchProblems(page);
    await page.goto(`${server.url}qzpresent.html?W=0&date=${kDate}&time=${kTime}`);
    await waitForStep(page, 1);
  });
  after(async () => {
    await context?.close();
    await server?.close();
  });

  test('a held key advances once: its repeats go nowhere', async () => {
    await page.keyboard.down('Space');
    for (let i = 0; i < 10; ++i) await page.keyboard.down('Space'); // repeat: true
    await page.keyboard.up('Space');
    await reached(2, 2);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.qzpresent.steps.length), 2);
  });

  test('Right goes forward, Left back to the picture of the step before', async () => {
    await page.keyboard.press('ArrowRight');
    await reached(3, 3);
    await page.keyboard.press('PageDown');
    await reached(4, 4);
    await page.keyboard.press('ArrowLeft');
    await reached(5, 3);
  });

  test('digits then Enter go to that step; End to the quit question, Home to step 1', async () => {
    await page.keyboard.press('1');
    await page.keyboard.press('2');
    await page.waitForTimeout(200);
    assert.notEqual(differences(await shownPicture(page), dumps[2]), '', 'the digits show while typed');
    await page.keyboard.press('Enter');
    await reached(6, 12);
    await page.keyboard.press('End');
    await reached(7, dumps.length);
    await page.keyboard.press('Home');
    await reached(8, 1);
  });

  test('B blanks to black and B again shows the same picture', async () => {
    await page.keyboard.press('b');
    await page.waitForTimeout(200);
    const blank = await shownPicture(page);
    assert.ok(blank.rgb.every((v) => v === 0), 'the screen is all black');
    await page.keyboard.press('b');
    await page.waitForTimeout(200);
    assert.equal(differences(await shownPicture(page), dumps[0]), '');
  });

  test('F1 shows the keys over the picture and any key closes them', async () => {
    await page.keyboard.press('F1');
    await page.waitForTimeout(200);
    assert.notEqual(differences(await shownPicture(page), dumps[0]), '');
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(300);
    assert.equal(differences(await shownPicture(page), dumps[0]), '');
    assert.equal(await page.evaluate(() => window.qzpresent.steps.length), 8, 'the key only closed it');
  });

  test('Tab opens the overview; a click on a thumbnail goes to its step', async () => {
    await page.keyboard.press('Tab');
    await page.waitForTimeout(300);
    assert.notEqual(differences(await shownPicture(page), dumps[0]), '');
    // Six cells across 640 x 384: the fifth step is the first row's fifth cell.
    await page.mouse.click((2 + 4 * 106 + 53) * kScale, 30 * kScale);
    await reached(9, 5);
  });

  test('printed no error', () => {
    assert.deepEqual(problems, []);
  });
});

test('?locked leaves only the program\'s keys', async () => {
  const dumps = nativeDumps('locked', { programArgs: ['/W', '0'] });
  const server = await serve(webDir);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await context.newPage();
    await page.goto(`${server.url}qzpresent.html?W=0&locked&date=${kDate}&time=${kTime}`);
    await waitForStep(page, 1);
    await page.keyboard.press('Space');
    await waitForStep(page, 2);
    for (const key of ['ArrowLeft', 'Tab', 'Escape', 'b', 'F1']) await page.keyboard.press(key);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.qzpresent.steps.length), 2);
    assert.equal(differences(await shownPicture(page), dumps[1]), '');
  } finally {
    await context.close();
    await server.close();
  }
});

test('on a 1920 x 1080 screen the picture is 1728 x 1080, drawn sharp from 1920 x 1200', async () => {
  const server = await serve(webDir);
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  try {
    const page = await context.newPage();
    await page.goto(`${server.url}qzpresent.html?W=0&date=${kDate}&time=${kTime}`);
    await waitForStep(page, 1);
    const shown = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      return { left: r.left, width: r.width, height: r.height, backing: [c.width, c.height] };
    });
    assert.deepEqual(shown, { left: 96, width: 1728, height: 1080, backing: [1920, 1200] });
  } finally {
    await context.close();
    await server.close();
  }
});
