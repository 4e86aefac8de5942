// axe-core on the page as it is: one line per rule it finds broken, each naming where.
// The page's Content-Security-Policy refuses the injected script unless the browser was
// opened with bypassCSP.

import { createRequire } from 'node:module';

import { settle } from './support.mjs';

const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

export async function axeViolations(page, where) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: axeSource });
  await settle(page);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')})`);
  });
  return found.map((line) => `${where}: ${line}`);
}
