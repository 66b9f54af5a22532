import { Badge, Group, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { Insight, InsightUsage } from '../../api';
import { evidenceLine, usageLines } from './insight_texts';
import { ProposalCard } from './proposal_card';

const QUALITIES = ['sufficient', 'limited', 'insufficient'];

export function UsageLines({ usage }: { usage: InsightUsage }) {
  const { t, i18n } = useTranslation('insight');
  const language = i18n.resolvedLanguage ?? i18n.language ?? 'en-US';
  return (
    <Stack gap={0} data-usage>
      {usageLines(usage, t, language).map((line, index) => (
        <Text key={index} size="xs" c="dimmed">
          {line}
        </Text>
      ))}
    </Stack>
  );
}

/** Findings, evidence, proposals (when the user may act on them) and usage of one insight. */
export function InsightResult({
  insight,
  showProposals,
}: {
  insight: Insight;
  showProposals: boolean;
}) {
  const { t } = useTranslation('insight');
  if (insight.source === 'no-data' || insight.dataQuality === 'insufficient') {
    return <Text size="sm">{t('insufficientData')}</Text>;
  }
  const { insightId } = insight;
  return (
    <Stack gap="sm">
      {insight.findings.length > 0 && (
        <Stack gap="xs" component="ol" m={0} p={0} style={{ listStyle: 'none' }}>
          {insight.findings.map((finding, index) => {
            const quality = finding.dataQuality ?? '';
            return (
              <Stack key={finding.id ?? index} gap={2} component="li" data-finding={index + 1}>
                <Group gap="xs" wrap="nowrap" align="flex-start">
                  <Text size="sm">
                    {index + 1}. {finding.summary}
                  </Text>
                  {quality !== '' && (
                    <Badge
                      size="sm"
                      variant="light"
                      color={quality === 'sufficient' ? 'green' : 'yellow'}
                    >
                      {QUALITIES.includes(quality) ? t(`quality.${quality}`) : quality}
                    </Badge>
                  )}
                </Group>
                {finding.limitations.map((limitation, at) => (
                  <Text key={at} size="xs" c="dimmed" pl="md">
                    · {limitation}
                  </Text>
                ))}
              </Stack>
            );
          })}
        </Stack>
      )}
      {insight.evidence.length > 0 && (
        <Stack gap={2} data-evidence-list>
          {insight.evidence.map((item, index) => (
            <Text key={`${item.id}-${index}`} size="sm" data-evidence={item.id}>
              {evidenceLine(item)}
            </Text>
          ))}
        </Stack>
      )}
      {showProposals &&
        insightId !== null &&
        insight.proposals.map((proposal) => (
          <ProposalCard
            key={proposal.id}
            insightId={insightId}
            proposal={proposal}
            evidence={insight.evidence}
          />
        ))}
      {insight.usage && <UsageLines usage={insight.usage} />}
    </Stack>
  );
}
