// The page's control bar for visitors without a keyboard: its buttons do what the keys
// do and nothing reaches the program, it goes after a while without input and then
// leaves the picture as it was, it stays off the prompts' words, and kiosks have none.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  differences, finger, kDate, kScale, kTime, nativeDumps, openBrowser, screenshotWithoutBar, shownPicture,
  waitForStep, withPage,
} from './fixture.mjs';

const kQuery = `W=0&date=${kDate}&time=${kTime}`;
const kPromptsRight = 200; // picture pixels: "Ready", "Yes" and "N o" lie left of this

let opened;
let dumps;

before(async () => {
  opened = await openBrowser();
  dumps = nativeDumps(opened.scratch, 'controls', { programArgs: ['/W', '0'] });
});

after(async () => {
  await opened?.close();
});

const button = (page, what) => page.locator(`#bar button[data-do=${what}]`);
const barShown = (page) => page.evaluate(() => getComputedStyle(document.getElementById('bar')).visibility === 'visible');
const stepsBegun = (page) => page.evaluate(() => window.qzpresent.steps.length);

async function atFirstStep(page) {
  await waitForStep(page, 1);
  assert.equal(differences(await shownPicture(page), dumps[0]), '');
}

describe('the bar\'s buttons', () => {
  test('CC, the overview and help answer a tap, and the show stays where it is', async () => {
    await withPage(opened.browser, `?${kQuery}`, async ({ page, context, problems }) => {
      const touch = finger(page, context);
      await atFirstStep(page);
      assert.equal(await barShown(page), false, 'no bar before any input');
      await touch.nudge([640, 400]);
      await page.waitForFunction(() => getComputedStyle(document.getElementById('bar')).visibility === 'visible');
      const cc = button(page, 'captions');
      assert.equal(await cc.getAttribute('aria-label'), 'English captions');

      // The screen's English, as C shows it; the address keeps the choice.
      await touch.tapOn(cc);
      await page.waitForFunction(() => document.body.classList.contains('captions'));
      await page.waitForFunction(() => window.qzpresent.captions.length > 0);
      const cue = await page.evaluate(() => window.qzpresent.captions.at(-1).text);
      assert.ok(cue.length > 0 && /[A-Za-z]/.test(cue), cue);
      assert.equal(await page.locator('#captions').innerText(), cue);
      assert.equal(await cc.getAttribute('aria-pressed'), 'true');
      assert.match(page.url(), /[?&]captions=en(&|$)/);
      await touch.tapOn(cc);
      await page.waitForFunction(() => !document.body.classList.contains('captions'));
      assert.equal(await page.locator('#captions').isVisible(), false);
      assert.equal(await cc.getAttribute('aria-pressed'), 'false');
      assert.doesNotMatch(page.url(), /captions/);

      // The overview opens over the step and closes again.
      await touch.tapOn(button(page, 'overview'));
      await page.waitForTimeout(300);
      assert.notEqual(differences(await shownPicture(page), dumps[0]), '', 'the overview is shown');
      await touch.tapOn(button(page, 'overview'));
      await page.waitForTimeout(300);
      assert.equal(differences(await shownPicture(page), dumps[0]), '', 'the overview is closed');

      // Help lists the gestures; closing it is the page's too.
      await touch.tapOn(button(page, 'help'));
      assert.match(await page.locator('#help').innerText(), /Swipe left.*next step/s);
      await touch.tapOn(page.locator('#help button', { hasText: 'Close' }));
      assert.equal(await page.locator('#help').isVisible(), false);

      await page.waitForTimeout(300);
      assert.equal(await stepsBegun(page), 1, 'no tap on the bar moved the show');
      assert.equal(differences(await shownPicture(page), dumps[0]), '');
      assert.deepEqual(problems, []);
    }, { hasTouch: true });
  });

  test('CC shows the state of the captions from the address and from C, which the address keeps too', async () => {
    await withPage(opened.browser, `?captions=en&${kQuery}`, async ({ page }) => {
      await waitForStep(page, 1);
      await page.mouse.move(600, 600);
      const cc = button(page, 'captions');
      assert.equal(await cc.getAttribute('aria-pressed'), 'true');
      // C goes through the program's key queue: its effects come at the page's next turn.
      const settled = (pressed, ending) => page.waitForFunction(([p, e]) =>
        document.querySelector('#bar [data-do="captions"]').getAttribute('aria-pressed') === p &&
        location.href.endsWith(e), [pressed, ending]);
      await page.keyboard.press('c');
      await settled('false', `?${kQuery}`);
      await page.keyboard.press('c');
      await settled('true', `?${kQuery}&captions=en`);
    });
  });

  test('the buttons take the keyboard only when focused: the program keeps its space', async () => {
    await withPage(opened.browser, `?${kQuery}`, async ({ page }) => {
      await atFirstStep(page);
      // A click on a button leaves the focus where it was.
      await page.mouse.move(600, 600);
      await button(page, 'captions').click();
      assert.equal(await page.evaluate(() => document.body.classList.contains('captions')), true);
      assert.equal(await page.evaluate(() => document.activeElement.closest('#bar')), null);
      // Shift+Tab comes into the bar at its last button, Tab goes round it.
      await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement.dataset.do), 'help');
      for (let i = 0; i < 3; ++i) await page.keyboard.press('Shift+Tab');
      assert.equal(await page.evaluate(() => document.activeElement.dataset.do), 'captions');
      for (const key of ['Enter', 'Space']) {
        const before = await page.evaluate(() => document.body.classList.contains('captions'));
        await page.keyboard.press(key);
        assert.equal(await page.evaluate(() => document.body.classList.contains('captions')), !before, key);
      }
      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      await page.waitForTimeout(300);
      assert.equal(await stepsBegun(page), 1, 'the bar\'s keys did not reach the program');
      // Out of the bar, space is the program's again: Ready.
      await page.keyboard.press('Space');
      await waitForStep(page, 2);
      assert.equal(await page.evaluate(() => window.qzpresent.steps.at(-1).passStep), 2);
    });
  });

  test('fullscreen on and off', async () => {
    await withPage(opened.browser, `?${kQuery}`, async ({ page }) => {
      await waitForStep(page, 1);
      await page.mouse.move(600, 600);
      const full = button(page, 'fullscreen');
      await full.click();
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await page.waitForFunction(() => document.querySelector('[data-do=fullscreen]').ariaPressed === 'true');
      await full.click();
      await page.waitForFunction(() => document.fullscreenElement === null);
      assert.equal(await stepsBegun(page), 1);
    });
  });
});

describe('when the bar is there', () => {
  test('it goes after the idle time and leaves the picture as it was; the prompts keep their clicks', async () => {
    await withPage(opened.browser, `?controls=0.5&${kQuery}`, async ({ page, problems }) => {
      await atFirstStep(page);
      // Held up by the pointer resting on it.
      await page.mouse.move(600, 300);
      await button(page, 'help').hover();
      await page.waitForFunction(() => getComputedStyle(document.getElementById('bar')).opacity === '1');
      const picture = await page.locator('#screen').boundingBox();
      const bar = await page.locator('#bar').boundingBox();
      // Over the picture (a window of its proportions has no margin), right of its words.
      assert.ok(bar.y + bar.height <= picture.y + picture.height, 'over the picture');
      const buttons = await page.locator('#bar button').evaluateAll((bs) => bs.map((b) => b.getBoundingClientRect().left));
      assert.ok(Math.min(...buttons) > picture.x + kPromptsRight * kScale, 'clear of the prompts');
      assert.notDeepEqual(await page.locator('#screen').screenshot(), await screenshotWithoutBar(page),
        'the bar is seen over the picture');
      // Hidden again by itself once the pointer is off it, with the picture under it as
      // the dump has it (the program's pointer back where it put it first).
      await page.mouse.move(7 * kScale + 1, 391 * kScale + 1);
      await page.waitForFunction(() => getComputedStyle(document.getElementById('bar')).visibility === 'hidden');
      assert.equal(differences(await shownPicture(page, { withBar: true }), dumps[0]), '');
      // A click on "Ready", whose move brings the bar up, is still the program's.
      await page.mouse.click(20 * kScale, 392 * kScale);
      assert.equal(await barShown(page), true);
      await waitForStep(page, 2);
      assert.equal(await page.evaluate(() => window.qzpresent.steps.at(-1).passStep), 2);
      assert.deepEqual(problems, []);
    });
  });

  // In the letterbox where it has room, under the picture or beside it; a finger's size.
  for (const { name, width, height, query, where } of [
    { name: 'a phone upright', width: 390, height: 844, query: '', where: 'under' },
    { name: 'a phone on its side', width: 844, height: 390, query: '', where: 'beside' },
    { name: 'a phone on its side, with captions', width: 844, height: 390, query: 'captions=en&', where: 'beside' },
  ]) {
    test(`on ${name} (${width} x ${height}) the bar is ${where} the picture`, async () => {
      await withPage(opened.browser, `?${query}${kQuery}`, async ({ page, context }) => {
        await page.setViewportSize({ width, height });
        await waitForStep(page, 1);
        await finger(page, context).nudge([width / 2, height / 2]);
        await page.waitForFunction(() => getComputedStyle(document.getElementById('bar')).visibility === 'visible');
        const picture = await page.locator('#screen').boundingBox();
        const bar = await page.locator('#bar').boundingBox();
        assert.ok(bar.x >= 0 && bar.x + bar.width <= width && bar.y >= 0 && bar.y + bar.height <= height, 'on the page');
        if (where === 'under') assert.ok(bar.y >= picture.y + picture.height, JSON.stringify({ bar, picture }));
        else assert.ok(bar.x >= picture.x + picture.width, JSON.stringify({ bar, picture }));
        if (query) {
          const strip = await page.locator('#captions').boundingBox();
          assert.ok(bar.y + bar.height <= strip.y + 0.5, 'the captions stay clear');
        }
        for (const box of await page.locator('#bar button:visible').evaluateAll((bs) => bs.map((b) => b.getBoundingClientRect()))) {
          assert.ok(box.width >= 44 && box.height >= 44, `${box.width} x ${box.height}`);
        }
      }, { hasTouch: true });
    });
  }

  test('a kiosk (locked) and controls=0 have no bar', async () => {
    for (const option of ['locked', 'controls=0']) {
      await withPage(opened.browser, `?${option}&${kQuery}`, async ({ page, context }) => {
        await waitForStep(page, 1);
        await page.mouse.move(600, 600);
        await finger(page, context).nudge([640, 400]);
        await page.waitForTimeout(300);
        assert.equal(await barShown(page), false, option);
        await page.keyboard.press('Shift+Tab');
        assert.equal(await barShown(page), false, option);
      }, { hasTouch: true });
    }
  });
});
